#pragma once
// `popScript`, the popup menu of the script list, as the Script sheet's debugger uses it: opened at
// a row, it remembers that row, and its items `mnuF5` (toggle breakpoint), `mnuF4` (run to cursor)
// and `mnuF6` (set cursor) act on it. The editor's items of the same menu are added by the sheet's
// editing part.
#include <QObject>
#include <QPoint>

class QAction;
class QMenu;
class QWidget;

namespace dodari {

class TScriptSheet;

class TScriptSheetPopup : public QObject {
    Q_OBJECT
public:
    // The menu belongs to menuParent (the window), so that it closes with it.
    TScriptSheetPopup(TScriptSheet& sheet, QWidget* menuParent);

    // Opens the menu at a point of `Memo`'s viewport and remembers the row under it.
    void popScriptPopup(const QPoint& pos);
    int popupRow() const { return popupRow_; }
    void mnuF5Click();
    void mnuF4Click();
    void mnuF6Click();

    QMenu* popScript = nullptr;
    QAction* mnuF5 = nullptr;
    QAction* mnuF4 = nullptr;
    QAction* mnuF6 = nullptr;

private:
    // Makes the remembered row current; false when the menu opened below the last row.
    bool takePopupRow();

    TScriptSheet& sheet_;
    int popupRow_ = -1;
};

} // namespace dodari
