#pragma once
// An advisory, exclusive lock on a lock file, held by every process that rewrites one file (the
// archive writer in the viewer and in dodari-pak). The lock file lives beside the file it guards
// and is never removed: the guarded file itself is replaced by a rename during a rewrite, so a lock
// on it would guard the old copy only, and removing a lock file while another process waits on it
// would let a third one lock a new file of the same name.
//
// The holder writes its process id into the lock file so that a waiting writer can name it. The
// lock goes with the holder: a process killed while holding it holds nothing.
#include <chrono>
#include <string>

namespace dodari {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on lockFile (created when missing), waiting up to `wait` for another holder
    // to let go. Throws std::runtime_error "<subject>: ..." naming the holder's process id when
    // the wait runs out, or the system's reason when the lock file cannot be opened.
    static FileLock acquire(const std::string& lockFile, const std::string& subject,
                            std::chrono::milliseconds wait);

    bool held() const { return fd_ >= 0; }
    void release() noexcept;

private:
    int fd_ = -1;
};

// The process id recorded in a lock file, or 0 when there is none.
long long lockHolder(const std::string& lockFile);

} // namespace dodari
