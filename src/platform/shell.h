#pragma once
// The desktop shell: opening a file with the program the desktop associates with it, and sending a
// file to the trash instead of deleting it, so the user can take it back.
//
// Opening goes through xdg-open (found on PATH), started detached so the viewer never waits for it.
// The trash follows the freedesktop.org Trash standard for the user's home trash
// ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash): the item is renamed into "files" beside an
// "info/<name>.trashinfo" record with its original absolute path (percent-encoded) and deletion
// date, so file managers can list and restore it. Limits: an item on another file system than the
// home trash is copied into the home trash and then removed, rather than using a per-volume trash
// folder; the trash's size cache ("directorysizes") is not maintained.
#include <string>

namespace dodari {

// Opens nativePath (a file or folder) with the desktop's associated program. Returns false when the
// path does not exist or the opener cannot be started; what the opener does later is not waited for.
bool openWithDesktop(const std::string& nativePath);

// The "file:" URL for a native path, as handed to the opener (absolute, percent-encoded).
std::string fileUrlForPath(const std::string& nativePath);

// Moves nativePath (a file or folder) to the user's trash and returns the name it got there.
// Throws std::runtime_error naming the path and the reason when that is not possible; the item is
// then left where it was.
std::string moveToTrash(const std::string& nativePath);

// The home trash folder ($XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash).
std::string homeTrashDir();

// Percent-encodes a native absolute path for the "Path=" key of a .trashinfo record: every byte
// except unreserved URI characters and '/' is written %XX.
std::string percentEncodePath(const std::string& path);

} // namespace dodari
