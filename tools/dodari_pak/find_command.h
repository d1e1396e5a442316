#pragma once
// dodari-pak find [GAMEDIR] PATTERN: the catalogue entries whose path matches, as the viewer's find
// field shows them.
#include <string>
#include <vector>

namespace dodari::pak {

extern const char* const kFindUsage;
int cmdFind(const std::vector<std::string>& args);

} // namespace dodari::pak
