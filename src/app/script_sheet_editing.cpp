/*
 * Wires the Script sheet's list `Memo` as an editor: tool buttons call its script editor, its
 * pressed and released signals drive the button pictures, and its edited flag sets the tab
 * caption. It owns the hover controller, the popup's editor items and the unsaved-changes guard.
 * Token navigation reaches this object through `INavigationTarget`; history steps are only
 * recorded as pending, and the frame sees them only once the selection has passed `confirmLeave`.
 */
#include "app/script_sheet_editing.h"

#include <QMenu>

#include "app/app_globals.h"
#include "app/editor_button_look.h"
#include "app/memo_widget.h"
#include "app/script_hover_controller.h"
#include "app/script_popup_items.h"
#include "app/script_sheet.h"
#include "app/script_tool_panel.h"
#include "app/sheet_frame.h"
#include "app/script_sheet_popup.h"
#include "platform/cp1252.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// The tab caption; `showEditedMark` appends " *" to it while the script is edited.
const QString kScriptCaption = QStringLiteral("Script");

} // namespace

TScriptSheetEditing::TScriptSheetEditing(ISheetFrame& frame, TScriptSheet& sheet)
    : QObject(&sheet), w_(frame), sheet_(sheet), guard_(frame.frameWidget()) {
    // The lambdas capture `memo` and `t` as raw pointers. They rely on the list and the tool panel
    // outliving this object, which the sheet's destructor ensures by deleting `editing` while
    // `Memo` still exists.
    TScriptListBox* memo = sheet_.Memo;
    TScriptToolPanel* t = sheet_.pnlScriptTools;
    connect(t->imgCut, &ImageButton::clicked, this, [memo] { memo->scriptEditor().cut(); });
    connect(t->imgCopy, &ImageButton::clicked, this, [memo] { memo->scriptEditor().copy(); });
    connect(t->imgPaste, &ImageButton::clicked, this, [memo] { memo->scriptEditor().paste(); });
    connect(t->imgFind, &ImageButton::clicked, this, [memo] { memo->scriptEditor().openFind(); });
    connect(t->imgNext, &ImageButton::clicked, this, [memo] { memo->scriptEditor().findNext(); });
    connect(memo, &TScriptListBox::editorButtonPressed, this,
            [t](EditorButton b) { showEditorButtonPressed(*t, b); });
    connect(memo, &TScriptListBox::editorButtonReleased, this, [t](EditorButton b) { releaseEditorButton(*t, b); });
    connect(memo, &TScriptListBox::editedChanged, this, [this](bool edited) { showEditedMark(edited); });
    // Parenting to this object makes the popup items go when `editing` is deleted.
    popupItems_ = new TScriptPopupItems(sheet_.popup->popScript, memo);
    popupItems_->setParent(this);
}

TScriptSheetEditing::~TScriptSheetEditing() {
    // The list lets go of the controller before it goes.
    sheet_.Memo->setHoverController(nullptr);
}

void TScriptSheetEditing::attachHover(MediaPlayer* player, const QImage& speaker) {
    // A second call keeps the first controller, and the new player and picture are ignored.
    if (hover_)
        return;
    hover_ = std::make_unique<ScriptHoverController>(ScriptHoverController::Parts{
        w_.catalogue(), *sheet_.Memo, *this, level_, player, speaker, LanguageName});
    // A message that is not valid UTF-8 is taken as CP1252 and converted, so
    // `QString::fromStdString` never gets broken bytes.
    hover_->onProblem = [this](const std::string& message) {
        w_.showError(QStringLiteral("DodAri Viewer"),
                     QString::fromStdString(isValidUtf8(message) ? message : utf8FromCp1252(message)));
    };
    sheet_.Memo->setHoverController(hover_.get());
}

void TScriptSheetEditing::closeHover() {
    if (hover_)
        hover_->close();
}

void TScriptSheetEditing::setLevelObjectSelector(ILevelObjectSelector* selector) {
    level_.target = selector;
}

bool TScriptSheetEditing::confirmLeave() {
    TScriptListBox& memo = *sheet_.Memo;
    // A script no longer shown (the catalogue was read again under it) has nothing left to save.
    if (!memo.edited() || memo.rowCount() == 0 || !w_.sheetVisible(SheetPage::Script))
        return true;
    // The guard may call `saveScriptToFile`; a cancelled or failed save gives false here, and the
    // script stays.
    if (!guard_.confirm(true, sheet_.scriptObj().scriptName, [this] { return sheet_.saveScriptToFile(); }))
        return false;
    // Saved or discarded: the text about to be replaced is asked about once.
    memo.markSaved();
    return true;
}

void TScriptSheetEditing::beforePopup() {
    popupItems_->popScriptPopup();
}

void TScriptSheetEditing::showEditedMark(bool edited) {
    w_.setSheetCaption(SheetPage::Script, edited ? kScriptCaption + QStringLiteral(" *") : kScriptCaption);
}

// ---- navigation from a token ------------------------------------------------------------------

void TScriptSheetEditing::clearForwardHistory() {
    // Only recorded; `applyPendingHistory` carries it out once the selection is allowed.
    pendingClearForward_ = true;
}

void TScriptSheetEditing::recordBackHistory() {
    pendingPushBack_ = true;
}

void TScriptSheetEditing::applyPendingHistory() {
    if (pendingClearForward_)
        w_.clearForwardHistory();
    if (pendingPushBack_)
        w_.pushBackHistory();
    // Both flags are cleared after use, so a step is applied at most once.
    pendingClearForward_ = pendingPushBack_ = false;
}

void TScriptSheetEditing::selectNodeWithoutRecording(const TreeNode* node) {
    // Choosing the node already selected skips the prompt. A refusal drops the pending history
    // steps, so the history stays as it was.
    if (node != w_.selectedNode() && !confirmLeave()) {
        pendingClearForward_ = pendingPushBack_ = false;
        return;
    }
    applyPendingHistory();
    w_.selectWithoutRecording(node);
}

void TScriptSheetEditing::selectScriptRow(int row) {
    // Moving to a row in the same script keeps its text, so no prompt is asked and the history is
    // applied directly.
    applyPendingHistory();
    sheet_.Memo->setItemIndex(row);
    sheet_.refreshDebuggerButtons();
    sheet_.Memo->viewport()->update();
}

} // namespace dodari
