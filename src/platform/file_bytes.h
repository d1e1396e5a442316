#pragma once
// Reading a whole file into memory with a plain reason on failure (a folder, a missing file, a read
// error), so callers can name the file and the problem in their own message.
#include <string>

namespace dodari {

// Fills `bytes` with the file's content and returns true, or returns false with `reason` set.
bool readFileBytes(const std::string& nativePath, std::string& bytes, std::string& reason);

} // namespace dodari
