#pragma once
// What a sheet may ask of the window it sits in: the catalogue, messages, the tree's selection, the
// history, the page control and the caption. The main window is one such frame; a test builds a
// sheet inside a stand-in frame and drives it alone. Sheets never reach into the frame's widgets or
// into another sheet's: what one sheet needs of another goes through the frame or a small interface
// of its own (script_object_link.h).
#include <QString>

#include <exception>
#include <string>

class QWidget;

namespace dodari {

class Catalogue;
struct TreeNode;

// The pages of the page control, in their order.
enum class SheetPage { Info, Image, Script, View3D, Sound, Data };

class ISheetFrame {
public:
    virtual ~ISheetFrame() = default;

    // The top-level widget: parent of the sheets' dialogs, holder of window-wide shortcuts.
    virtual QWidget* frameWidget() = 0;
    virtual Catalogue& catalogue() const = 0;

    // Messages, shown where the user is looking.
    virtual void showError(const QString& title, const QString& text) = 0;
    virtual void showMessage(const QString& text) = 0;
    // Says what went wrong with an entry, naming it once.
    virtual void reportEntryError(const TreeNode* node, const std::exception& e) = 0;

    // The tree's selection. Following a link puts the current place on the back list first.
    virtual TreeNode* selectedNode() const = 0;
    virtual void followToNode(const TreeNode* node) = 0;
    // A selection that records no history step of its own (the caller recorded what it wanted).
    virtual void selectWithoutRecording(const TreeNode* node) = 0;
    // The history: the forward list dropped, the current place pushed on the back list, or both
    // lists emptied.
    virtual void clearForwardHistory() = 0;
    virtual void pushBackHistory() = 0;
    virtual void clearHistory() = 0;
    // After an archive was read again: the node selected without a new dispatch, its Info shown.
    virtual void reselectAfterReload(const TreeNode* node, const std::string& scriptPath) = 0;

    // The page control.
    virtual bool sheetVisible(SheetPage page) const = 0;
    virtual void setSheetVisible(SheetPage page, bool visible) = 0;
    virtual SheetPage currentSheet() const = 0;
    virtual void showSheet(SheetPage page) = 0;
    virtual void setSheetCaption(SheetPage page, const QString& caption) = 0;
    // F9 and F8 on the 3D page follow whether that page shows beside a script.
    virtual void update3DPageKeys() = 0;

    // The window's caption with a note after it ("[60 fps]"); an empty note restores it.
    virtual void setCaptionNote(const QString& note) = 0;
};

} // namespace dodari
