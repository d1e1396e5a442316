/*
 * Keeps a back and forward history of places in the main window: the selected tree node, the shown
 * page and, on the Script page, the list's current and top row. Two arrow buttons float over the
 * top right corner of the pages, and the tool bars there widen their right margin while the arrows
 * show. Clicking an arrow takes the front step from one list, records the current place on the
 * other and moves there through goTo, which works under RecordingOff on recording_. The event
 * filter on the pages keeps the arrows placed on every resize.
 */
#include "app/navigation.h"

#include <QEvent>
#include <QLayout>
#include <QTabWidget>

#include "app/display_text.h"
#include "app/main_window.h"
#include "app/navigation_history.h"
#include "app/script_sheet.h"
#include "app/script_sheet_editing.h"
#include "app/script_tool_panel.h"
#include "app/view3d_controls.h"
#include "app/view3d_sheet.h"
#include "archive/catalogue.h"
#include "platform/cp1252.h"

namespace dodari {

// The panel is a child of the pages, so it floats over them; it stays hidden until the first push.
TNavigation::TNavigation(TfntDodAri& window, QWidget* pages) : QObject(&window), w_(window), pages_(pages) {
    // Floats over the top right corner of the pages rather than taking a row of its own.
    pnlNavigate = new TNavigatePanel(pages_);
    pnlNavigate->hide();
    pages_->installEventFilter(this);
    connect(pnlNavigate->imgPred_On, &ImageButton::clicked, this, [this] { imgPred_OnClick(); });
    connect(pnlNavigate->imgNext_On, &ImageButton::clicked, this, [this] { imgNext_OnClick(); });
}

bool TNavigation::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes are acted on; every event still goes on to the base filter.
    if (watched == pages_ && event->type() == QEvent::Resize)
        placeNavigationPanel();
    return QObject::eventFilter(watched, event);
}

void TNavigation::placeNavigationPanel() {
    pnlNavigate->move(pages_->width() - pnlNavigate->width(), 0);
    pnlNavigate->raise();
    // While the arrows show, the tool bars at the top of the pages keep that corner free, so that
    // no button lies under them at any width.
    const int room = pnlNavigate->isHidden() ? 0 : pnlNavigate->width() + 2;
    // Sheets not yet made give null bars, which are skipped.
    QWidget* const bars[] = {w_.sheet3D ? w_.sheet3D->pnlZap : nullptr, w_.sheet3D ? w_.sheet3D->pnlZapLevel : nullptr,
                             w_.scriptSheet ? w_.scriptSheet->pnlScriptTools : nullptr};
    for (QWidget* bar : bars) {
        QLayout* layout = bar ? bar->layout() : nullptr;
        if (!layout)
            continue;
        const char* const kOwnMargin = "dodariOwnRightMargin";
        // Each bar's own right margin is stored once as a property, so repeated calls add room to
        // it instead of piling up: own margin 4 and a 40 px panel give 46 while shown and 4 when
        // hidden.
        if (!bar->property(kOwnMargin).isValid())
            bar->setProperty(kOwnMargin, layout->contentsMargins().right());
        QMargins margins = layout->contentsMargins();
        margins.setRight(bar->property(kOwnMargin).toInt() + room);
        layout->setContentsMargins(margins);
    }
}

namespace {

} // namespace

TPredInfo TNavigation::currentStep() const {
    TPredInfo info;
    info.node = w_.selectedNode();
    info.sheet = w_.nbView->currentWidget();
    if (info.sheet == w_.page(SheetPage::Script)) {
        // Kind 1 marks a Script page step that carries list rows.
        info.kind = 1;
        info.itemIndex = w_.scriptSheet->memoItemIndex();
        info.topIndex = w_.scriptSheet->memoTopIndex();
    }
    return info;
}

void TNavigation::pushBack() {
    const TreeNode* node = w_.selectedNode();
    // Only entries are recorded; with no node or a non-entry node the history stays as it is.
    if (!node || !node->isEntry())
        return;
    history_.pushBack(currentStep());
    pnlNavigate->setBackEnabled(true, fromGame(node->text));
    pnlNavigate->show();
    placeNavigationPanel();
}

void TNavigation::pushForward() {
    const TPredInfo step = currentStep();
    // Unlike pushBack this records any node; the button's label is empty when there is none.
    history_.pushForward(step);
    pnlNavigate->setForwardEnabled(true, step.node ? fromGame(step.node->text) : QString());
    pnlNavigate->show();
    placeNavigationPanel();
}

void TNavigation::clearForward() {
    history_.clearForward();
    pnlNavigate->setForwardEnabled(false);
}

void TNavigation::clearAll() {
    history_.clearAll();
    // Both faces go back to "nothing there", so that a later push cannot show a stale one.
    pnlNavigate->setBackEnabled(false);
    pnlNavigate->setForwardEnabled(false);
    // Hidden before placing, so the tool bars get their own margins back.
    pnlNavigate->hide();
    placeNavigationPanel();
}

void TNavigation::goTo(const TPredInfo& record) {
    RecordingOff off(recording_);
    // The node is reselected only when it differs; the page and the script rows are restored only
    // if that page's tab is visible.
    if (record.node != w_.selectedNode())
        w_.selectNode(record.node);
    if (record.sheet && w_.nbView->isTabVisible(w_.nbView->indexOf(record.sheet))) {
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
    pnlNavigate->setBackEnabled(!back.empty(), back.empty() || !back.front().node ? QString()
                                                                                      : fromGame(back.front().node->text));
    // The current place goes onto the forward list before goTo moves away.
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
    pnlNavigate->setForwardEnabled(!forward.empty(), forward.empty() || !forward.front().node
                                                           ? QString()
                                                           : fromGame(forward.front().node->text));
    // pushBack records the current place only when its node is an entry.
    pushBack();
    goTo(*record);
}

} // namespace dodari
