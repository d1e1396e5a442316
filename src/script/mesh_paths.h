#pragma once
// The path rules used to find the mesh a script dresses, and the search order itself.
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

// The path up to and including its last '\' (empty when it has none).
std::string folderOf(std::string_view path);
// Removes the folder between the last two '\': a folder path loses its last folder, a file path
// the folder holding the file. A path with fewer than two '\' is returned unchanged.
std::string oneFolderUp(std::string_view path);
// Replaces the extension of the last path component (or appends one when it has none).
std::string withExtension(std::string_view path, std::string_view ext);

// The catalogue paths tried, in order, for the mesh of the script at `scriptPath`. `meshName` is
// the name chosen by USEMESH (empty for the default mesh), `scriptName` the script's file name
// without extension.
std::vector<std::string> meshCandidates(const std::string& scriptPath, const std::string& scriptName,
                                        const std::string& meshName);

} // namespace dodari
