#pragma once
// The "Goto Event" and "Goto Label" lists of the script list's popup menu: every event header
// ("ON ...") and label line (">>...") of the script, with its model line, sorted by caption in
// any letter case.
#include <string>
#include <vector>

namespace dodari {

class TScriptObj;

struct GotoEntry {
    std::string caption;
    int line = -1; // model line
};

struct GotoEntries {
    std::vector<GotoEntry> events;
    std::vector<GotoEntry> labels;
};

// Inherited lines are left out while they are hidden.
GotoEntries gotoEntries(const TScriptObj& script);

// The captions one line yields (empty when none): exposed for the line rules alone.
std::string eventCaptionOf(const std::string& line, bool& found);
std::string labelCaptionOf(const std::string& line, bool& found);

} // namespace dodari
