#pragma once
// Class scripts already read, by upper-cased class path, so that the objects of a level that share
// a class read it once.
#include <string>
#include <unordered_map>
#include <vector>

namespace dodari {

using ClassScriptCache = std::unordered_map<std::string, std::vector<std::string>>;

} // namespace dodari
