/*
 * Takes an exclusive flock on a lock file by trying a non-blocking lock every 25 ms until a
 * deadline, then writes the holder's process id into the file. Release empties the file before
 * unlocking and closing it. lockHolder reads that id back so the timeout message can name the
 * holder. A FileLock owns one descriptor and moves it between objects; the moved-from side keeps
 * -1, so its destructor does nothing.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

namespace dodari {

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(25);

} // namespace

FileLock::~FileLock()
{
    release();
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FileLock::release() noexcept
{
    if (fd_ < 0)
        return;
    // The id goes first, so that a waiting writer never names a process that has finished.
    (void)::ftruncate(fd_, 0);
    ::flock(fd_, LOCK_UN);
    ::close(std::exchange(fd_, -1));
}

FileLock FileLock::acquire(const std::string& lockFile, const std::string& subject, std::chrono::milliseconds wait)
{
    int fd;
    // O_NOFOLLOW refuses a symbolic link at the lock path, and the 0666 mode is narrowed by the
    // umask when the file is created.
    do
        fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        throw std::runtime_error(subject + ": cannot open the lock file " + lockFile + " (" + std::strerror(error) +
                                 ")");
    }
    // flock locks belong to the open file, so two writers in one process exclude each other too.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        const int error = errno;
        if (error == EINTR)
            continue;
        // EWOULDBLOCK means another holder has the lock; any other error ends the attempt at once.
        if (error != EWOULDBLOCK) {
            ::close(fd);
            throw std::runtime_error(subject + ": cannot lock " + lockFile + " (" + std::strerror(error) + ")");
        }
        // The deadline is checked only after a failed attempt, so a wait of 0 still tries the lock
        // once.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            // The holder is read after our descriptor is closed; it is 0 when the holder has just
            // released and emptied the file.
            const long long holder = lockHolder(lockFile);
            throw std::runtime_error(subject + ": another program is writing it (" +
                                     (holder > 0 ? "process " + std::to_string(holder) : std::string("unknown process")) +
                                     ", lock file " + lockFile + "); try again when it has finished");
        }
        std::this_thread::sleep_for(kPollStep);
    }
    FileLock lock;
    lock.fd_ = fd;
    const std::string pid = std::to_string(static_cast<long long>(::getpid())) + "\n";
    // Truncating first keeps a shorter id from leaving digits of an earlier, longer one; a failed
    // write is ignored because the id only feeds the message.
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, pid.data(), pid.size(), 0);
    return lock;
}

long long lockHolder(const std::string& lockFile)
{
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return 0;
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    ::close(fd);
    if (n <= 0)
        return 0;
    long long pid = 0;
    // Only leading digits count: "1234\n" gives 1234, and text starting with a non-digit gives 0.
    for (ssize_t i = 0; i < n && buffer[i] >= '0' && buffer[i] <= '9'; ++i)
        pid = pid * 10 + (buffer[i] - '0');
    return pid;
}

} // namespace dodari
