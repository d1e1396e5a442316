/*
 * Adds the Goto submenus and the Find Next action to the script list's popup once, in the
 * constructor. popScriptPopup empties and refills both submenus from the list's current script
 * each time the menu opens, so entries never pile up across openings. Each Goto action carries its
 * model line and, when triggered, jumps there through the list's script editor.
 */
#include "app/script_popup_items.h"

#include <QAction>
#include <QMenu>

#include "app/display_text.h"
#include "app/memo_widget.h"
#include "platform/cp1252.h"
#include "script/goto_entries.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

void fill(QMenu* menu, const std::vector<GotoEntry>& entries, TScriptListBox* memo)
{
    for (const GotoEntry& e : entries) {
        QAction* item = menu->addAction(fromGame(e.caption));
        // The data holds the same model line the lambda captures.
        item->setData(e.line); // the tag: the entry's model line
        const int line = e.line;
        // Using memo as the context object ends the connection if the list is destroyed first.
        QObject::connect(item, &QAction::triggered, memo, [memo, line] { memo->scriptEditor().gotoModelLine(line); });
    }
    // A submenu with no entries stays in the menu but is greyed out.
    menu->menuAction()->setEnabled(!entries.empty());
}

} // namespace

TScriptPopupItems::TScriptPopupItems(QMenu* popScript, TScriptListBox* memo) : QObject(popScript), memo_(memo)
{
    mnuScriptEvent = popScript->addMenu(QStringLiteral("Goto Event"));
    mnuScriptEvent->setObjectName(QStringLiteral("mnuScriptEvent"));
    mnuScriptLabel = popScript->addMenu(QStringLiteral("Goto Label"));
    mnuScriptLabel->setObjectName(QStringLiteral("mnuScriptLabel"));
    mnuFindNext = popScript->addAction(QStringLiteral("Find Next"));
    mnuFindNext->setObjectName(QStringLiteral("mnuFindNext"));
    // Hidden until popScriptPopup finds a word under the popup.
    mnuFindNext->setVisible(false);
    connect(mnuFindNext, &QAction::triggered, this, &TScriptPopupItems::mnuFindNextClick);
}

void TScriptPopupItems::popScriptPopup()
{
    // Both submenus are cleared even when there is no script, so entries from a previous script
    // never show.
    mnuScriptEvent->clear();
    mnuScriptLabel->clear();
    const TScriptObj* script = memo_->script();
    if (script) {
        const GotoEntries entries = gotoEntries(*script);
        fill(mnuScriptEvent, entries.events, memo_);
        fill(mnuScriptLabel, entries.labels, memo_);
    }
    const std::string word = memo_->scriptEditor().popupFindWord();
    mnuFindNext->setVisible(!word.empty());
    // The caption names the word, for example "Find Next Door (F3)"; with no word the item is
    // simply hidden.
    if (!word.empty())
        mnuFindNext->setText(QStringLiteral("Find Next ") + fromGame(word) + QStringLiteral(" (F3)"));
}

void TScriptPopupItems::mnuFindNextClick()
{
    memo_->scriptEditor().findNextFromPopup();
}

} // namespace dodari
