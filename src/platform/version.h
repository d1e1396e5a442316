#pragma once
// The program's version, shown in the window caption and by the command-line tool. It comes from
// the build (the CMake project version), so the caption and the package never disagree.
#include <string>

namespace dodari {

// major.minor.release.build, for example "0.5.0.6".
std::string programVersion();

} // namespace dodari
