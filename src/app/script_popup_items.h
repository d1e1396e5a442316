#pragma once
// The editor's items of `popScript`, the popup menu of the script list: the submenus
// `mnuScriptEvent` ("Goto Event") and `mnuScriptLabel` ("Goto Label"), refilled each time the
// menu opens, and `mnuFindNext` ("Find Next <word> (F3)"), shown only over a word.
#include <QObject>

class QAction;
class QMenu;

namespace dodari {

class TScriptListBox;

class TScriptPopupItems : public QObject {
    Q_OBJECT
public:
    // Adds the items to the menu (after what it holds already) for the given list.
    TScriptPopupItems(QMenu* popScript, TScriptListBox* memo);

    // `popScriptPopup`: refills the Goto lists and sets up the Find Next item; call it before the
    // menu shows.
    void popScriptPopup();
    // `mnuFindNextClick`.
    void mnuFindNextClick();

    QMenu* mnuScriptEvent;
    QMenu* mnuScriptLabel;
    QAction* mnuFindNext;

private:
    TScriptListBox* memo_;
};

} // namespace dodari
