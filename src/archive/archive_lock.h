#pragma once
// The lock every writer of an archive holds for the whole rewrite (dodari-pak add and create, the
// viewer's "Compress to Pak"): two writers that each read the old table and each put their new
// archive in place would otherwise lose the first one's entry. The lock is an advisory lock on the
// hidden file ".<archive name>.lock" beside the archive (see FileLock for why not the archive).
#include <chrono>
#include <string>

#include "platform/file_lock.h"

namespace dodari {

// How long a writer waits for another one to finish before it gives up.
inline constexpr std::chrono::milliseconds kArchiveLockWait{5000};

// The lock file of an archive (native name).
std::string archiveLockName(const std::string& archiveFile);

// Takes the archive's lock; throws ArchiveError naming the archive and the process holding it
// when the wait runs out.
FileLock lockArchiveForWriting(const std::string& archiveFile,
                               std::chrono::milliseconds wait = kArchiveLockWait);

} // namespace dodari
