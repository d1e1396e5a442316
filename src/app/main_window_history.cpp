// The window's back/forward history: the step the window is at, pushing it on either list, and
// going back to a step taken from one.
#include <QTabWidget>

#include "app/main_window.h"
#include "app/navigation_history.h"
#include "app/script_sheet.h"
#include "archive/catalogue.h"
#include "platform/cp1252.h"

namespace dodari {

namespace {

// Records where the window is as steps on back and forward lists, and returns to a step when the
// user clicks back or next. A step holds the selected tree node and the current sheet, plus the
// list positions when that sheet is the script sheet. A back click takes a back step, pushes the
// present step forward, then restores the taken one; a forward click mirrors this with the lists
// swapped. The navigation panel's buttons name the entry each list would return to, and the panel
// hides when both lists are cleared.
QString fromGame(const std::string& s) {
    return QString::fromStdString(utf8FromCp1252(s));
}

} // namespace

// ---- history ----------------------------------------------------------------------------------

TPredInfo TfntDodAri::currentStep() const {
    TPredInfo info;
    info.node = selectedNode();
    info.sheet = nbView->currentWidget();
    if (info.sheet == tbScript) {
        // Kind 1 marks script-sheet steps; only these carry the memo's item and top index, which
        // goTo restores.
        info.kind = 1;
        info.itemIndex = scriptSheet->memoItemIndex();
        info.topIndex = scriptSheet->memoTopIndex();
    }
    return info;
}

void TfntDodAri::pushBack() {
    const TreeNode* node = selectedNode();
    // With no selection, or a folder selected, the back list stays as it was.
    if (!node || !node->isEntry())
        return;
    history_.pushBack(currentStep());
    navigatePanel->setBackEnabled(true, fromGame(node->text));
    pnlNavigate->show();
    placeNavigationPanel();
}

void TfntDodAri::pushForward() {
    const TPredInfo step = currentStep();
    history_.pushForward(step);
    navigatePanel->setForwardEnabled(true, step.node ? fromGame(step.node->text) : QString());
    pnlNavigate->show();
    placeNavigationPanel();
}

void TfntDodAri::clearForward() {
    history_.clearForward();
    navigatePanel->setForwardEnabled(false);
}

void TfntDodAri::clearAll() {
    history_.clearAll();
    // Both faces go back to "nothing there", so that a later push cannot show a stale one.
    navigatePanel->setBackEnabled(false);
    navigatePanel->setForwardEnabled(false);
    pnlNavigate->hide();
    placeNavigationPanel();
}

void TfntDodAri::goTo(const TPredInfo& record) {
    RecordingOff off(recording_);
    if (record.node != selectedNode())
        selectNode(record.node);
    // If the step's sheet is now hidden, only the node is reselected and the current sheet stays.
    if (record.sheet && sheetVisible(record.sheet)) {
        nbView->setCurrentWidget(record.sheet);
        if (record.kind == 1) {
            scriptSheet->restorePosition(record.topIndex, record.itemIndex);
        }
    }
}

void TfntDodAri::imgPred_OnClick() {
    scriptSheet->resetSelectionState();
    const std::optional<TPredInfo> record = history_.takeBack();
    if (!record)
        return;
    const auto& back = history_.back();
    navigatePanel->setBackEnabled(!back.empty(), back.empty() || !back.front().node ? QString()
                                                                                      : fromGame(back.front().node->text));
    // The present step is pushed before goTo changes the selection, so that forward returns here.
    pushForward();
    goTo(*record);
}

void TfntDodAri::imgNext_OnClick() {
    scriptSheet->resetSelectionState();
    const std::optional<TPredInfo> record = history_.takeForward();
    if (!record)
        return;
    const auto& forward = history_.forward();
    navigatePanel->setForwardEnabled(!forward.empty(), forward.empty() || !forward.front().node
                                                           ? QString()
                                                           : fromGame(forward.front().node->text));
    // This records a step only when the current selection is an entry.
    pushBack();
    goTo(*record);
}

} // namespace dodari
