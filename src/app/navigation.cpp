#include "app/navigation.h"
#include <QTabWidget>

#include "app/main_window.h"
#include "app/navigation_history.h"
#include "app/script_sheet.h"
#include "app/script_sheet_editing.h"
#include "archive/catalogue.h"
#include "platform/cp1252.h"

namespace dodari {

TNavigation::TNavigation(TfntDodAri& window) : QObject(&window), w_(window) {
    connect(w_.navigatePanel->imgPred_On, &ImageButton::clicked, this, [this] { imgPred_OnClick(); });
    connect(w_.navigatePanel->imgNext_On, &ImageButton::clicked, this, [this] { imgNext_OnClick(); });
}

namespace {

QString fromGame(const std::string& s) {
    return QString::fromStdString(utf8FromCp1252(s));
}

} // namespace

TPredInfo TNavigation::currentStep() const {
    TPredInfo info;
    info.node = w_.selectedNode();
    info.sheet = w_.nbView->currentWidget();
    if (info.sheet == w_.tbScript) {
        info.kind = 1;
        info.itemIndex = w_.scriptSheet->memoItemIndex();
        info.topIndex = w_.scriptSheet->memoTopIndex();
    }
    return info;
}

void TNavigation::pushBack() {
    const TreeNode* node = w_.selectedNode();
    if (!node || !node->isEntry())
        return;
    history_.pushBack(currentStep());
    w_.navigatePanel->setBackEnabled(true, fromGame(node->text));
    w_.pnlNavigate->show();
    w_.placeNavigationPanel();
}

void TNavigation::pushForward() {
    const TPredInfo step = currentStep();
    history_.pushForward(step);
    w_.navigatePanel->setForwardEnabled(true, step.node ? fromGame(step.node->text) : QString());
    w_.pnlNavigate->show();
    w_.placeNavigationPanel();
}

void TNavigation::clearForward() {
    history_.clearForward();
    w_.navigatePanel->setForwardEnabled(false);
}

void TNavigation::clearAll() {
    history_.clearAll();
    // Both faces go back to "nothing there", so that a later push cannot show a stale one.
    w_.navigatePanel->setBackEnabled(false);
    w_.navigatePanel->setForwardEnabled(false);
    w_.pnlNavigate->hide();
    w_.placeNavigationPanel();
}

void TNavigation::goTo(const TPredInfo& record) {
    RecordingOff off(recording_);
    if (record.node != w_.selectedNode())
        w_.selectNode(record.node);
    if (record.sheet && w_.sheetVisible(record.sheet)) {
        w_.nbView->setCurrentWidget(record.sheet);
        if (record.kind == 1) {
            w_.scriptSheet->restorePosition(record.topIndex, record.itemIndex);
        }
    }
}

void TNavigation::imgPred_OnClick() {
    // An edited script is not replaced without asking.
    if (const auto& steps = history_.back(); !steps.empty() && steps.front().node != w_.selectedNode() &&
                                          !w_.scriptSheet->editing->confirmLeave())
        return;
    w_.scriptSheet->resetSelectionState();
    const std::optional<TPredInfo> record = history_.takeBack();
    if (!record)
        return;
    const auto& back = history_.back();
    w_.navigatePanel->setBackEnabled(!back.empty(), back.empty() || !back.front().node ? QString()
                                                                                      : fromGame(back.front().node->text));
    pushForward();
    goTo(*record);
}

void TNavigation::imgNext_OnClick() {
    // An edited script is not replaced without asking.
    if (const auto& steps = history_.forward(); !steps.empty() && steps.front().node != w_.selectedNode() &&
                                          !w_.scriptSheet->editing->confirmLeave())
        return;
    w_.scriptSheet->resetSelectionState();
    const std::optional<TPredInfo> record = history_.takeForward();
    if (!record)
        return;
    const auto& forward = history_.forward();
    w_.navigatePanel->setForwardEnabled(!forward.empty(), forward.empty() || !forward.front().node
                                                           ? QString()
                                                           : fromGame(forward.front().node->text));
    pushBack();
    goTo(*record);
}

} // namespace dodari
