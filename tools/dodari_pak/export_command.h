#pragma once
// dodari-pak export [GAMEDIR] ENTRY [--animation TEA ...] --to FILE.glb
#include <string>
#include <vector>

namespace dodari {

// Arguments after the command word; returns the process exit code (0 done, 1 failed, 2 usage).
int runExportCommand(const std::vector<std::string>& args);

} // namespace dodari
