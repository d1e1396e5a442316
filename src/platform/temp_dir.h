#pragma once
// The program's private folder for temporary files (the sound view's "DodAri.Wav", queued speech,
// an entry dragged out of the tree). It is created on first use with access for the user only,
// one per run, and removed with its contents when the program ends normally; the files keep the
// names the viewer gives them, so a drag target receives the entry's own file name.
#include <string>

namespace dodari {

// The folder, as a native path without trailing separator. Throws std::runtime_error when it
// cannot be created.
const std::string& sessionTempDir();

// The native path of fileName (a single Windows-1252 name, no folders) inside sessionTempDir().
// Throws std::runtime_error for an empty name, "." or "..", or a name holding a separator or NUL.
std::string sessionTempFilePath(const std::string& fileName);

} // namespace dodari
