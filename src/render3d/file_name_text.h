#pragma once
// File-name surgery on catalogue paths ('\' separated, Windows-1252), as the asset look-ups of the
// animation and tweak code build their paths.
#include <string>

namespace dodari {

// The path with its extension (from the last '.' of the last component) replaced by ext, which
// includes its dot; a path without an extension gets ext appended.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The extension of the last component, dot included, in upper case ASCII; empty when it has none.
std::string UpperFileExt(const std::string& path);
// The folder part of a path, up to and including its last '\' (or '/'); empty when there is none.
std::string ExtractFilePath(const std::string& path);

} // namespace dodari
