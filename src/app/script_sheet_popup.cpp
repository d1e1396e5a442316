/*
 * Builds the `popScript` context menu of `Memo` with three debugger items: toggle breakpoint, run
 * to cursor and set cursor. A right-click records the row under the pointer, lets `editing` refill
 * the editor's items, then shows the menu. Each item acts later, from a zero-delay timer; it first
 * selects the recorded row and then calls the sheet's debugger.
 */
#include "app/script_sheet_popup.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "app/memo_widget.h"
#include "app/script_sheet.h"
#include "app/script_sheet_editing.h"

namespace dodari {

TScriptSheetPopup::TScriptSheetPopup(TScriptSheet& sheet, QWidget* menuParent) : QObject(&sheet), sheet_(sheet) {
    popScript = new QMenu(menuParent);
    popScript->setObjectName(QStringLiteral("popScript"));
    mnuF5 = popScript->addAction(QStringLiteral("Toggle BreakPoint (F5)"));
    mnuF5->setObjectName(QStringLiteral("mnuF5"));
    mnuF4 = popScript->addAction(QStringLiteral("Run to cursor (F4)"));
    mnuF4->setObjectName(QStringLiteral("mnuF4"));
    mnuF6 = popScript->addAction(QStringLiteral("Set cursor here (F6)"));
    mnuF6->setObjectName(QStringLiteral("mnuF6"));
    // The items act once the menu has closed: a run started from one must not run inside the
    // menu's own event handling.
    connect(mnuF5, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { mnuF5Click(); }); });
    connect(mnuF4, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { mnuF4Click(); }); });
    connect(mnuF6, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { mnuF6Click(); }); });
    TScriptListBox* memo = sheet_.Memo;
    // `CustomContextMenu` makes the list emit `customContextMenuRequested` instead of showing a
    // menu of its own.
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& pos) {
        // The signal gives the list's own coordinates; rows are placed in its viewport's.
        popScriptPopup(memo->viewport()->mapFrom(memo, pos));
    });
}

void TScriptSheetPopup::popScriptPopup(const QPoint& pos) {
    // `rowAt` gives a negative row when the click is below the last row; the items then do
    // nothing.
    popupRow_ = sheet_.Memo->rowAt(pos);
    sheet_.editing->beforePopup();
    popScript->popup(sheet_.Memo->viewport()->mapToGlobal(pos));
}

bool TScriptSheetPopup::takePopupRow() {
    // A negative row means no row was clicked. The selection is left alone and the item is
    // skipped.
    if (popupRow_ < 0)
        return false;
    sheet_.Memo->setItemIndex(popupRow_);
    return true;
}

void TScriptSheetPopup::mnuF5Click() {
    if (!takePopupRow())
        return;
    sheet_.refreshDebuggerButtons();
    sheet_.debugger().toggleBreakpoint();
}

void TScriptSheetPopup::mnuF4Click() {
    // A running debugger is checked before the row is taken, so a refused run-to-cursor leaves the
    // selection unchanged.
    if (sheet_.debugger().running() || !takePopupRow())
        return;
    sheet_.refreshDebuggerButtons();
    sheet_.imgF4Click();
}

void TScriptSheetPopup::mnuF6Click() {
    if (!takePopupRow())
        return;
    // `popupRow_` is used directly, since `takePopupRow` has just checked it is not negative.
    sheet_.debugger().setCursorAtRow(popupRow_);
    sheet_.refreshDebuggerButtons();
}

} // namespace dodari
