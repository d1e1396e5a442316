#include "app/script_debug_view.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "app/memo_widget.h"
#include "app/script_sheet.h"
#include "app/script_sheet_editing.h"
#include "app/script_tool_panel.h"
#include "app/sheet_frame.h"
#include "platform/cp1252.h"

namespace dodari {

void TScriptDebugView::processPendingMessages() {
    // What the run has made of the object so far shows on the 3D page while it lets events through.
    if (sheet_.objectView)
        sheet_.objectView->request3DFrame();
    QCoreApplication::processEvents();
}

void TScriptDebugView::repaintList() {
    sheet_.Memo->viewport()->update();
}

void TScriptDebugView::animationAdded(const std::string&) {
    // The name is in the object's table already; the box lists the table in its order, so a name
    // loaded again keeps its place.
    if (sheet_.objectView) {
        sheet_.objectView->fillAnimationBox();
        sheet_.objectView->request3DFrame();
    }
}

void TScriptDebugView::reportProblem(const std::string& message) {
    w_.showError(QStringLiteral("DodAri Viewer"),
                 QString::fromStdString(isValidUtf8(message) ? message : utf8FromCp1252(message)));
}

void TScriptDebugView::showToolbar(const DebuggerToolbar& t) {
    TScriptToolPanel& p = *sheet_.pnlScriptTools;
    using T = DebuggerToolbar;
    p.showPicture(p.imgF9, t.run == T::Run::Running ? QStringLiteral("imgF92") : QStringLiteral("imgF91"));
    p.showPicture(p.imgPause, t.pause == T::Pause::Running   ? QStringLiteral("imgPause1")
                              : t.pause == T::Pause::Pressed ? QStringLiteral("imgPause2")
                                                             : QStringLiteral("imgPause3"));
    p.showPicture(p.imgStep, t.step == T::Step::Stepping ? QStringLiteral("imgF82") : QStringLiteral("imgF81"));
    p.showPicture(p.imgF4, t.runToCursor == T::RunToCursor::Running ? QStringLiteral("imgF42") : QStringLiteral("imgF41"));
    p.showPicture(p.imgF5, t.breakpoint == T::Breakpoint::Available ? QStringLiteral("imgF51")
                           : t.breakpoint == T::Breakpoint::Set     ? QStringLiteral("imgF52")
                                                                    : QStringLiteral("imgF53"));
    p.showPicture(p.imgF6, t.cursor == T::Cursor::Available ? QStringLiteral("imgF61")
                           : t.cursor == T::Cursor::Current ? QStringLiteral("imgF62")
                                                            : QStringLiteral("imgF63"));
    p.showPicture(p.imgF2, t.reset == T::Reset::Resetting ? QStringLiteral("imgF22") : QStringLiteral("imgF21"));
    p.showPicture(p.imgHeritage, t.heritage == T::Heritage::Shown  ? QStringLiteral("imgHeritage2")
                                 : t.heritage == T::Heritage::None ? QStringLiteral("imgHeritage3")
                                                                   : QStringLiteral("imgHeritage1"));
}

bool TScriptDebugView::scriptPageActive() const {
    return w_.currentSheet() == SheetPage::Script;
}

void TScriptDebugView::activateScriptPage() {
    w_.showSheet(SheetPage::Script);
}

void TScriptDebugView::clearNavigationHistory() {
    w_.clearHistory();
}

void TScriptDebugView::pause(int milliseconds) {
    // The window keeps answering while the pressed picture shows.
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
}

void TScriptDebugView::closeHoverPreview() {
    sheet_.editing->closeHover();
}

void TScriptDebugView::setCaretBlinking(bool on) {
    sheet_.Memo->setActive(on);
}

void TScriptDebugView::fillAnimationList(const std::vector<std::string>&) {
    // The names are those of the shown object's table, which the box reads itself (it also offers
    // adding another animation).
    if (sheet_.objectView)
        sheet_.objectView->fillAnimationBox();
}

void TScriptDebugView::setFrameTimer(bool on) {
    if (sheet_.objectView)
        sheet_.objectView->setFrameTimer(on);
}

void TScriptDebugView::restoreCaption() {
    w_.setCaptionNote({});
}

} // namespace dodari
