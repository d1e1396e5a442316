#pragma once
// Fusing an instance script into the class script it inherits from.
#include <string>
#include <vector>

#include "script/script_obj.h"

namespace dodari {

// Merges own lines into class lines (which carry their inherited records) and returns the fused
// model lines. Own lines come first in their order; an event both define is fused under the
// instance's header and closing brace, the class body after the own body, or before it for the
// "ON INIT..." events; the class's header, opening and closing brace of that event are dropped.
// Everything else of the class follows unchanged.
std::vector<ScriptLine> fuseScriptLines(std::vector<ScriptLine> classLines,
                                        const std::vector<std::string>& ownLines);

// An event header: trimmed and upper-cased, the line begins with "ON ".
bool isEventHeader(std::string_view line);

} // namespace dodari
