#pragma once
// Double-click navigation from a script token to what it names: a label of the script, another
// catalogue entry (item script, icon, inventory picture, texture, sound, spoken line, tweak mesh,
// animation) or an object of the loaded level. The window implements the two small interfaces;
// tests implement them with fakes.
#include <string>
#include <vector>

namespace dodari {

class Catalogue;
class TScriptObj;
struct TreeNode;

// The window's catalogue tree with its back/forward history.
class INavigationTarget {
public:
    virtual ~INavigationTarget() = default;
    // Forward history cleared, the current place recorded in the back history.
    virtual void clearForwardHistory() = 0;
    virtual void recordBackHistory() = 0;
    // Selects a node in the tree with the tree's own history recording switched off for the
    // duration, so that the step is recorded once (by recordBackHistory) and the history is not
    // cleared as for a selection the user made.
    virtual void selectNodeWithoutRecording(const TreeNode* node) = 0;
    // Makes a display row of the script list current and shows it.
    virtual void selectScriptRow(int row) = 0;
};

// Selecting a placed object of the loaded level by its instance name.
class ILevelObjectSelector {
public:
    virtual ~ILevelObjectSelector() = default;
    // Selects the object (3D page active, the object chosen in the level's object box) and
    // returns true; false when `script` belongs to no level or no object has that name.
    virtual bool selectLevelObject(const TScriptObj& script, const std::string& name) = 0;
};

// The selector to use while no level can be loaded: never navigates.
class NoLevelObjects final : public ILevelObjectSelector {
public:
    bool selectLevelObject(const TScriptObj&, const std::string&) override { return false; }
};

struct NavigationContext {
    Catalogue& catalogue;
    INavigationTarget& target;
    ILevelObjectSelector& level;
};

// Selects the entry at a catalogue path, when one exists, with the history rules; true when it
// did.
bool selectCataloguePath(const NavigationContext& context, const std::string& path);

// Follows the first text run under pixel x of a model line. modelToDisplay maps model lines to
// display rows while inherited lines are hidden (none when they are shown). Returns true when it
// navigated somewhere; false leaves everything as it was.
bool navigateToToken(const NavigationContext& context, const TScriptObj& script, int line, int x,
                     const std::vector<int>* modelToDisplay);

} // namespace dodari
