#pragma once
// dodari-pak info [--json] [--vertex-limit N] GAMEDIR ENTRY: what the viewer knows about one
// catalogue entry. The entry's kind picks the report (a level for DLF, LLF and FTS files; the
// Info sheet's facts for anything else); further kinds join the table in info_command.cpp.
#include <string>
#include <vector>

namespace dodari::pak {

// Returns the process exit code: 0 done, 1 failed (one line on stderr), 2 wrong usage.
int cmdInfo(const std::vector<std::string>& args);

extern const char* const kInfoUsage;

} // namespace dodari::pak
