#pragma once
// The Script sheet (`tbScript`): the script list `Memo` and its tool panel, the popup `popScript`,
// the debugger's buttons and keys, and writing the script out; the editor's wiring, the hover
// previews and the unsaved-changes prompt are its part `editing`; the popup's debugger items its part
// `popup`. It holds the window's script object, whose 3D object the 3D sheet shows through
// `objectView`; the frame tells it what was selected and when pages change, and it asks the frame
// (never another sheet's widgets) for the rest: messages, the tree, the history, the pages.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "app/script_object_link.h"
#include "app/sheet_frame.h"
#include "script/script_debugger.h"

class QAction;
class QWidget;

namespace dodari {

class ISheetFrame;
class TScriptDebugView;
class TScriptListBox;
class IScriptHost;
class IScriptListView;
class TScriptObj;
class TScriptSheetEditing;
class TScriptSheetPopup;
class TScriptToolPanel;
struct TreeNode;

class TScriptSheet : public QObject, public IScriptObjectHolder {
    Q_OBJECT
public:
    TScriptSheet(ISheetFrame& frame, QWidget* page);
    ~TScriptSheet() override;

    // The script object shown in `Memo`, and its debugger: the sheet's own, or a level object's
    // borrowed while that object is chosen.
    TScriptObj& scriptObj() const override { return *script_; }
    ScriptDebugger& debugger() const { return *debugger_; }

    // ---- what the frame asks of the sheet ----
    // The script part of the dispatch: loads the entry into the script object and fills `Memo`.
    bool showScript(TreeNode* node);
    // Nothing shown (a new selection, a catalogue reload).
    void clearRows();
    // A run in progress ends before its next line and runs no further event.
    void endScriptRun();
    // The page control changed pages: hint, caret blink, animation box, frame-rate display.
    void pageChanged(SheetPage current);
    // F9 and F8 on the 3D page are on only while that page shows beside this sheet.
    void update3DPageKeys();
    // A chosen level object: `Memo` shows its script object, which stays the level's (never
    // freed or cleared here); the editor, the debugger and the hover previews work on it.
    void borrowScript(TScriptObj& script) override;
    // The level object's script goes back to its level (its list and host as they were) and the
    // sheet shows its own script object again, empty. Nothing when none is borrowed.
    void giveBackScript() override;
    bool scriptBorrowed() const override { return script_ != ownScript_.get(); }
    // A run given back while it was still on the stack (it let a selection through) has not
    // returned yet; the script it runs must live on until it has.
    bool givenBackRunPending() const override;
    // Takes such a script from its level, which is about to go, until its run has returned.
    void keepUntilRunReturns(std::unique_ptr<TScriptObj> script) override;
    // The view's position: the selected line and the first visible line, and going back to one.
    int memoItemIndex() const;
    int memoTopIndex() const;
    void setMemoPosition(int topIndex, int itemIndex);
    void restorePosition(int topIndex, int itemIndex);
    // The selection state of the editor is forgotten (before the history moves).
    void resetSelectionState();

    // ---- handlers ----
    void MemoClick();
    void imgHeritageClick();
    void imgSaveClick();
    void imgPakClick();
    // "Save to file ...": true when the script was written (false when cancelled or failed).
    bool saveScriptToFile();
    // Sets the breakpoint and set-cursor pictures for the current row.
    void refreshDebuggerButtons();
    // Shows on the inherited-script button whether the script has inherited lines and whether
    // they are shown.
    void updateHeritagePicture();
    // The debugger's buttons. A run, run to cursor or step asked for while a run is in progress is
    // ignored: the one already running would otherwise be resumed from inside itself.
    void imgF9Click();
    void imgF4Click();
    void imgStepClick();
    void imgPauseClick();
    void imgF2Click();
    // F9 and F8 while the 3D page is active and the Script sheet exists: run without pumping
    // messages, and one step.
    void run3DPageKey();
    void step3DPageKey();
    // Replaceable for tests: the save dialogs of "Save to file ..." and "Compress to Pak ..."
    // (initial folder and proposed file name, both native; an empty answer cancels).
    std::function<QString(const QString& folder, const QString& proposed)> chooseScriptFile;
    std::function<QString(const QString& folder, const QString& proposed)> choosePakFile;

    QWidget* const tbScript;
    TScriptListBox* Memo = nullptr;
    TScriptToolPanel* pnlScriptTools = nullptr;
    TScriptSheetPopup* popup = nullptr; // `popScript` and its debugger items
    // The window's F9 and F8 on the 3D page; enabled only while that page is active and the
    // Script sheet exists, so that the keys stay the editor's on the Script sheet.
    QAction* actRun3D = nullptr;
    QAction* actStep3D = nullptr;
    // The editor, hover and prompt wiring.
    TScriptSheetEditing* editing = nullptr;
    // The page that shows the script object's 3D object (none: nothing is shown of it).
    IScriptObjectView* objectView = nullptr;

private:
    void afterScriptRun();
    // After "Compress to Pak" the view is put back as it was.
    void restoreScriptView(int topIndex, int itemIndex);

    // The debugger follows the shown script; one still running (a pumping run on the stack)
    // is kept until it has returned.
    void replaceDebugger();
    // After a script object came into `Memo`: first row, debugger pictures, repaint.
    void showLoadedScript();

    ISheetFrame& w_;
    std::unique_ptr<TScriptObj> ownScript_;
    TScriptObj* script_ = nullptr; // the own script object or a borrowed one
    // Scripts of a gone level whose runs have not returned yet; they outlive the debuggers below.
    std::vector<std::unique_ptr<TScriptObj>> keptScripts_;
    // What a borrowed script object had before it came here, given back with it.
    IScriptListView* lentListBox_ = nullptr;
    IScriptHost* lentHost_ = nullptr;
    std::unique_ptr<TScriptDebugView> debugView_; // outlives the debugger, which reports to it
    std::unique_ptr<ScriptDebugger> debugger_;
    std::vector<std::unique_ptr<ScriptDebugger>> retiredDebuggers_;
    DebuggerPage shownPage_ = DebuggerPage::Other; // the page the debugger last heard of
};

} // namespace dodari
