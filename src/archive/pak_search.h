#pragma once
// Finding the archives to load: the files of one folder whose names match a wildcard pattern.
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

// '*' matches any run of characters, '?' any one character; letters match in any case.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// Full names (folder + file name) of the regular files in folder matching the pattern, sorted by
// name so that every platform loads them in the same order. folder is a native path; empty means
// the current folder (the names then come back without a folder). Throws ArchiveError when the
// folder cannot be listed.
std::vector<std::string> findArchives(const std::string& folder, std::string_view namePattern);

// Splits a native file pattern into its folder (with its trailing separator, or empty) and name.
void splitFilePattern(const std::string& pattern, std::string& folder, std::string& name);

} // namespace dodari
