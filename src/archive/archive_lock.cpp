/*
 * Names and takes the writer lock of an archive, turning FileLock's runtime errors into
 * ArchiveError.
 */
#include "archive/archive_lock.h"

#include <stdexcept>

#include "archive/archive_error.h"

namespace dodari {

std::string archiveLockName(const std::string& archiveFile)
{
    // Only '/' splits the folder from the name: "data/a.pak" gives "data/.a.pak.lock", and a bare
    // "a.pak" gives ".a.pak.lock".
    const auto slash = archiveFile.rfind('/');
    if (slash == std::string::npos)
        return "." + archiveFile + ".lock";
    return archiveFile.substr(0, slash + 1) + "." + archiveFile.substr(slash + 1) + ".lock";
}

FileLock lockArchiveForWriting(const std::string& archiveFile, std::chrono::milliseconds wait)
{
    try {
        return FileLock::acquire(archiveLockName(archiveFile), archiveFile, wait);
    } catch (const std::runtime_error& e) {
        throw ArchiveError(e.what());
    }
}

} // namespace dodari
