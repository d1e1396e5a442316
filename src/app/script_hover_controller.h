#pragma once
// The Script sheet's mouse over tokens: the cursor a token asks for, the hover preview in the hint
// window, and double-click navigation. The sheet forwards its mouse events here; everything the
// controller needs from the window comes through small interfaces, so the sheet, the tree and the
// level stay out of it.
#include <QCursor>
#include <QImage>
#include <QPoint>

#include <functional>
#include <string>

#include "script/script_cursor.h"

namespace dodari {

class Catalogue;
class ILevelObjectSelector;
class INavigationTarget;
class LocalisationList;
class MediaPlayer;
class TScriptObj;
struct TASL_String;

// What the Script sheet offers: the script its list shows and the list's mouse cursor.
class IScriptHoverSurface {
public:
    virtual ~IScriptHoverSurface() = default;
    // The script shown in the list, or none.
    virtual const TScriptObj* hoverScript() const = 0;
    virtual void setListCursor(const QCursor& cursor) = 0;
};

// The cursor shapes: the arrow, none, the hand over links, the arrow with a question mark over a
// token whose asset is missing.
QCursor cursorFor(ScriptCursor cursor);
QCursor helpCursor();

class ScriptHoverController {
public:
    struct Parts {
        Catalogue& catalogue;
        IScriptHoverSurface& surface;
        INavigationTarget& navigation;
        ILevelObjectSelector& level;
        MediaPlayer* player = nullptr; // plays speech and sounds (the sound view's player)
        QImage speaker;                // the loudspeaker shown for a sound
        std::string language;          // the game's language, for the localisation file
        LocalisationList* localisation = nullptr; // none: the process-wide list
    };

    explicit ScriptHoverController(Parts parts);
    ~ScriptHoverController();
    ScriptHoverController(const ScriptHoverController&) = delete;
    ScriptHoverController& operator=(const ScriptHoverController&) = delete;

    // The mouse over the list with no button held: `row` is the display row under it (-1 below the
    // last row), `x` the pixel position relative to the rows' text origin (the gutter already
    // subtracted), `globalPos` the mouse on the screen. Sets the list's cursor and shows, keeps
    // (moved to the mouse) or closes the preview.
    void onMouseMove(int row, int x, const QPoint& globalPos);
    // A double-click on the text: closes the preview and follows the token. False when the token
    // leads nowhere (the sheet then does its own double-click handling).
    bool onDoubleClick(int row, int x);
    // Closes the preview: the mouse left the list, the page changed, another script was selected.
    void close();
    // The catalogue is read again (another game folder, an archive written back): the texts are
    // read anew from it, in the folder's language, at the next hover.
    void catalogueChanged(const std::string& language);

    // Told once per token when an existing asset cannot be read or played (a damaged picture, an
    // unreadable archive). Unset: the problem is written to stderr.
    std::function<void(const std::string& message)> onProblem;

private:
    void report(const std::string& message);
    // A run is told apart by its line, its place and its text.
    static std::string runKey(int line, const TASL_String& run);
    void showMissing(const std::string& key);

    Parts parts_;
    std::string missingKey_; // the run last found missing, while the mouse stays on it
};

} // namespace dodari
