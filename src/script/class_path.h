#pragma once
// Where a script's class script lives: an instance script X\Y\N.ASL inherits from X\N.ASL.
#include <string>

namespace dodari {

// Upper-cased catalogue path of the class script, or empty when the script cannot have one (it
// stands at the top of the catalogue, so one folder up would be the script itself).
std::string classScriptPath(const std::string& scriptPath);

// The file name of a catalogue path without its folder and extension.
std::string scriptFileTitle(const std::string& path);

} // namespace dodari
