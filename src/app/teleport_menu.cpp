/*
 * Builds the teleport menu from the catalogue tree. findTeleportTargets collects, for each kind
 * folder under the NPC folder, one item per ASL entry in each instance folder, captioned with the
 * instance folder's name. It also takes the player script when that is an entry. fillTeleportMenu
 * turns the targets into one submenu per kind; addItems splits long lists so that no menu holds
 * more items than teleportItemsPerMenu estimates will fit on the screen. Each action stores its
 * node path as data, and teleportPathOf reads it back when the action is triggered.
 */
#include "app/teleport_menu.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>

#include "app/display_text.h"
#include "app/view_dispatch.h"
#include "archive/catalogue.h"
#include "platform/cp1252.h"

namespace dodari {
namespace {

QAction* addItem(QMenu& menu, const TeleportItem& item, const std::function<void(QAction*)>& onTeleport) {
    QAction* action = menu.addAction(fromGame(item.caption));
    action->setData(QByteArray::fromStdString(item.path));
    action->setToolTip(fromGame(item.path));
    action->setStatusTip(fromGame(item.path));
    // The connection lives as long as the menu, and the handler is tested at each trigger, so an
    // empty std::function does nothing.
    QObject::connect(action, &QAction::triggered, &menu, [action, onTeleport] {
        if (onTeleport)
            onTeleport(action);
    });
    return action;
}

QMenu* addGroupMenu(QMenu& parent, const QString& title) {
    QMenu* sub = parent.addMenu(title);
    sub->setToolTipsVisible(true);
    return sub;
}

// Adds items [first, last) to the menu; more than maxItems are spread over submenus named after
// their first and last item, nested deeper when even the submenus would not fit.
void addItems(QMenu& menu, const std::vector<TeleportItem>& items, std::size_t first, std::size_t last,
              int maxItems, const std::function<void(QAction*)>& onTeleport) {
    const std::size_t count = last - first;
    const auto max = static_cast<std::size_t>(maxItems);
    if (count <= max) {
        for (std::size_t i = first; i < last; ++i)
            addItem(menu, items[i], onTeleport);
        return;
    }
    // The chunk grows by factors of maxItems until the submenus fit. With max 20, 250 items keep
    // chunk 20 and make 13 submenus, the last with 10. 500 items would need 25 > 20, so the chunk
    // becomes 400, and the recursion splits the two submenus (400 and 100 items) again.
    std::size_t chunk = max;
    while ((count + chunk - 1) / chunk > max)
        chunk *= max;
    for (std::size_t from = first; from < last; from += chunk) {
        const std::size_t to = std::min(last, from + chunk);
        QMenu* part = addGroupMenu(menu, fromGame(items[from].caption) + QStringLiteral(" \u2013 ")
                                             + fromGame(items[to - 1].caption));
        addItems(*part, items, from, to, maxItems, onTeleport);
    }
}

} // namespace

TeleportTargets findTeleportTargets(const Catalogue& catalogue) {
    TeleportTargets targets;
    if (const TreeNode* npc = catalogue.FindTreeNode(kNpcFolder); npc && !npc->isEntry()) {
        for (const auto& kind : npc->children) {
            if (kind->isEntry())
                continue;
            TeleportGroup group{kind->text, {}};
            for (const auto& instance : kind->children) {
                if (instance->isEntry())
                    continue;
                for (const auto& file : instance->children)
                    if (file->isEntry() && nodeExtension(file->text) == "ASL")
                        group.items.push_back({instance->text, Catalogue::GetNodePath(file.get())});
            }
            if (!group.items.empty())
                targets.groups.push_back(std::move(group));
        }
    }
    if (const TreeNode* player = catalogue.FindTreeNode(kPlayerScript); player && player->isEntry())
        targets.player = TeleportItem{player->parent ? player->parent->text : "Player", Catalogue::GetNodePath(player)};
    return targets;
}

int teleportItemsPerMenu(const QMenu& menu) {
    const QScreen* screen = menu.screen() ? menu.screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 768;
    // A menu row is the text's height plus the style's padding; stay on the safe side.
    const int row = QFontMetrics(menu.font()).height() + 8;
    // Example: 1040 available pixels and a 16-pixel font give rows of 24 and 1040 / 24 - 2 = 41
    // items; the result is never below 5.
    return std::max(5, available / row - 2);
}

void fillTeleportMenu(QMenu& menu, const TeleportTargets& targets, int maxItems,
                      const std::function<void(QAction*)>& onTeleport) {
    // Earlier items are removed, so the menu can be filled again after the catalogue changes.
    menu.clear();
    menu.setToolTipsVisible(true);
    // At least 2, because with 1 the chunk in addItems would never grow and its loop would not
    // end.
    maxItems = std::max(2, maxItems);
    for (const TeleportGroup& group : targets.groups)
        addItems(*addGroupMenu(menu, fromGame(group.kind)), group.items, 0, group.items.size(), maxItems, onTeleport);
    if (targets.player) {
        if (!targets.groups.empty())
            menu.addSeparator();
        addItem(menu, *targets.player, onTeleport);
    }
    // The menu is disabled when no group and no player script was found.
    menu.setEnabled(!targets.groups.empty() || targets.player.has_value());
}

std::string teleportPathOf(const QAction& item) {
    return item.data().toByteArray().toStdString();
}

} // namespace dodari
