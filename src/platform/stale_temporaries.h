#pragma once
// Clean-up of temporary files left by writers that were killed. Where the file system has no
// unnamed files, a writer builds its file under "<target>.~new<pid>-<n>" or "<target>.part<pid>-<n>"
// (see NativeFile::createTemporaryFor); when that process no longer runs, nobody will finish or
// remove the file, and the next writer in the folder does.
#include <cstddef>
#include <string>
#include <string_view>

namespace dodari {

// The process id in a temporary file name of this system's making, or 0 when the name is not one.
long long temporaryFileOwner(std::string_view name);

// Removes the regular files in folder (not below) named as temporary files of a process that no
// longer runs on this machine. Returns how many were removed; failures are ignored.
std::size_t removeStaleTemporaries(const std::string& folder);

} // namespace dodari
