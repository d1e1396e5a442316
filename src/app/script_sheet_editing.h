#pragma once
// The Script sheet as an editor and a map of the game: `Memo`'s editor wired to the tool buttons,
// the popup items, the debugger keys and the tab's edited mark; the hover previews and
// double-click navigation over tokens; and the unsaved-changes prompt the frame asks before the
// script would be replaced (another selection, a history move, closing the window).
#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

#include "app/unsaved_changes_guard.h"
#include "script/token_navigation.h"

namespace dodari {

class ScriptHoverController;
class ISheetFrame;
class MediaPlayer;
class TScriptPopupItems;
class TScriptSheet;

class TScriptSheetEditing : public QObject, private INavigationTarget {
    Q_OBJECT
public:
    TScriptSheetEditing(ISheetFrame& frame, TScriptSheet& sheet);
    ~TScriptSheetEditing() override;

    // The hover controller plays speech and sounds through the Sound sheet's player (shown with its
    // loudspeaker picture), which the frame builds after this sheet; called once it exists.
    void attachHover(MediaPlayer* player, const QImage& speaker);
    ScriptHoverController* hover() const { return hover_.get(); }
    // Closes the hover preview (page change, another selection, a run).
    void closeHover();

    // The level's objects, for navigation to a placed object. Until a level view provides one,
    // nothing is selected (nullptr gives that back).
    void setLevelObjectSelector(ILevelObjectSelector* selector);

    // True when the script may be replaced: it is not edited, or the user saved (successfully)
    // or discarded the changes. False on Cancel or when the save failed.
    bool confirmLeave();
    UnsavedChangesGuard& unsavedGuard() { return guard_; }

    // `popScriptPopup`'s part: refills the editor's items before the menu shows.
    void beforePopup();

private:
    // INavigationTarget: the history steps are held back until the selection is allowed, so that a
    // cancelled prompt leaves the history as it was.
    void clearForwardHistory() override;
    void recordBackHistory() override;
    void selectNodeWithoutRecording(const TreeNode* node) override;
    void selectScriptRow(int row) override;
    void applyPendingHistory();

    void showEditedMark(bool edited);

    // Forwards to the level's selector once there is one.
    class LevelSeam final : public ILevelObjectSelector {
    public:
        bool selectLevelObject(const TScriptObj& script, const std::string& name) override {
            return (target ? target : &none)->selectLevelObject(script, name);
        }
        ILevelObjectSelector* target = nullptr;
        NoLevelObjects none;
    };

    ISheetFrame& w_;
    TScriptSheet& sheet_;
    UnsavedChangesGuard guard_;
    LevelSeam level_;
    std::unique_ptr<ScriptHoverController> hover_;
    TScriptPopupItems* popupItems_ = nullptr;
    bool pendingClearForward_ = false;
    bool pendingPushBack_ = false;
};

} // namespace dodari
