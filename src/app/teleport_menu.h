#pragma once
// The "Teleport to" submenu, built from the loaded catalogue: one group per kind of character (a
// folder under GRAPH\obj3d\interactive\NPC\), one item per instance script (captioned with the
// instance folder's name, hinted with the script's catalogue path), and the player's script as an
// item of its own. A group longer than a screen is cut into submenus.
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace dodari {

class Catalogue;

struct TeleportItem {
    std::string caption; // the instance folder's name (Windows-1252)
    std::string path;    // the script's catalogue path
};

struct TeleportGroup {
    std::string kind; // the kind folder's name
    std::vector<TeleportItem> items;
};

struct TeleportTargets {
    std::vector<TeleportGroup> groups; // kinds with at least one instance script, in tree order
    std::optional<TeleportItem> player;
};

inline const char* const kNpcFolder = "GRAPH\\obj3d\\interactive\\NPC";
inline const char* const kPlayerScript = "GRAPH\\obj3d\\interactive\\Player\\Player.asl";

TeleportTargets findTeleportTargets(const Catalogue& catalogue);

// How many items fit in one menu on the screen the menu will open on.
int teleportItemsPerMenu(const QMenu& menu);

// Fills the menu (emptied first) with the targets. maxItems is the most items one menu holds; a
// longer group becomes submenus of at most that many items each. Every item's data holds its path
// (as a QByteArray of the Windows-1252 bytes), its tool tip and status tip the path for display,
// and triggering it calls onTeleport with the item.
void fillTeleportMenu(QMenu& menu, const TeleportTargets& targets, int maxItems,
                      const std::function<void(QAction*)>& onTeleport);

// The catalogue path an item of the menu leads to.
std::string teleportPathOf(const QAction& item);

} // namespace dodari
