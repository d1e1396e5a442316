/*
 * Wraps one POSIX file descriptor with reads, writes and copies at explicit offsets; each retries
 * on EINTR and turns a failure into std::runtime_error naming the path. New content is built in a
 * temporary file beside the target: unnamed through O_TMPFILE where the file system allows, named
 * otherwise. publish then gives it the target's name by link or rename, and until then the
 * destructor closes it and removes a named temporary. Free functions read file stamps, follow
 * symbolic links, detect non-regular files and flush a folder so a rename persists.
 */
#include "platform/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dodari {

namespace {

std::string reasonOf(int error)
{
    return std::strerror(error);
}

std::string folderOfPath(const std::string& path)
{
    // "a/b/c" gives "a/b", "x" gives "." and "/x" gives "/".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string temporaryName(const std::string& target, const std::string& tag, unsigned n)
{
    // Target "arc.pak", tag ".~tmp", process 412 and n 3 give "arc.pak.~tmp412-3"; the process id
    // and counter keep names apart across processes and calls.
    return target + tag + std::to_string(static_cast<long long>(::getpid())) + "-" + std::to_string(n);
}

// Device and inode identify the file, while size and the nanosecond modification time show changes
// to it.
FileStamp stampFrom(const struct stat& st)
{
    FileStamp s;
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.mtimeSec = static_cast<long long>(st.st_mtim.tv_sec);
    s.mtimeNsec = static_cast<long long>(st.st_mtim.tv_nsec);
    return s;
}

} // namespace

NativeFile::~NativeFile()
{
    discardTemporary();
}

// The moved-from object keeps fd -1 and temporary_ false, so its destructor neither closes nor
// unlinks anything.
NativeFile::NativeFile(NativeFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)),
      anonymous_(std::exchange(other.anonymous_, false)), temporary_(std::exchange(other.temporary_, false))
{
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept
{
    if (this != &other) {
        // This object's own temporary is discarded before it takes over the other's descriptor.
        discardTemporary();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        anonymous_ = std::exchange(other.anonymous_, false);
        temporary_ = std::exchange(other.temporary_, false);
    }
    return *this;
}

void NativeFile::fail(const std::string& what) const
{
    // errno is read first, because building the message can change it.
    const int error = errno;
    throw std::runtime_error(path_ + ": " + what + " (" + reasonOf(error) + ")");
}

NativeFile NativeFile::openForRead(const std::string& path)
{
    int fd;
    // Without O_NONBLOCK opening a named pipe waits for a writer, possibly for ever.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        throw std::runtime_error(path + ": cannot open the file (" + reasonOf(error) + ")");
    }
    // From here the descriptor belongs to file, so each throw below closes it through the
    // destructor.
    NativeFile file(fd, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        file.fail("cannot read the file's status");
    if (S_ISDIR(st.st_mode))
        throw std::runtime_error(path + ": is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error(path + ": is not a regular file (a named pipe, device or socket)");
    // Once the file is known to be regular, O_NONBLOCK is cleared so later reads behave normally;
    // if the flags cannot be read, they stay as they are.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

NativeFile NativeFile::createNew(const std::string& path, unsigned mode)
{
    int fd;
    // O_EXCL makes the call fail when the path already exists.
    do
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        throw std::runtime_error(path + ": cannot create the file (" + reasonOf(error) + ")");
    }
    return NativeFile(fd, path);
}

NativeFile NativeFile::createTemporaryFor(const std::string& target, const std::string& tag, unsigned mode)
{
    const std::string folder = folderOfPath(target);
#ifdef O_TMPFILE
    int fd;
    do
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // The object records the target as its path, so error messages name the target, and marks
        // itself anonymous.
        NativeFile file(fd, target, true);
        file.temporary_ = true;
        return file;
    }
    // File systems without unnamed files refuse with EOPNOTSUPP (or EISDIR/EINVAL on old
    // kernels); a named temporary file does the same work there.
#endif
    // The counter is shared by all calls in the process, so each attempt tries a new name.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const std::string name = temporaryName(target, tag, counter.fetch_add(1) + 1);
        int named;
        do
            named = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        while (named < 0 && errno == EINTR);
        if (named >= 0) {
            NativeFile file(named, name);
            file.temporary_ = true;
            return file;
        }
        // Only EEXIST is retried, up to 65 tries (attempt 0 through 64); any other error throws at
        // once.
        if (errno != EEXIST || attempt >= 64) {
            const int error = errno;
            throw std::runtime_error(target + ": cannot create the new file beside it (" + reasonOf(error) + ")");
        }
    }
}

void NativeFile::publish(const std::string& target)
{
    if (anonymous_) {
        // Linking the /proc/self/fd entry with AT_SYMLINK_FOLLOW gives a name to the inode of the
        // unnamed file.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        // Straight to the final name when nothing holds it yet; else under a temporary name
        // that the rename below moves over the old file in one step.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            anonymous_ = temporary_ = false;
            path_ = target;
            return;
        }
        // EEXIST means the target already exists, which leads to the temporary-name route below.
        if (errno != EEXIST) {
            const int error = errno;
            throw std::runtime_error(target + ": cannot give the new file its name (" + reasonOf(error) + ")");
        }
        static std::atomic<unsigned> counter{0};
        std::string name;
        for (int attempt = 0;; ++attempt) {
            name = temporaryName(target, ".~new", counter.fetch_add(1) + 1);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST || attempt >= 64) {
                const int error = errno;
                throw std::runtime_error(target + ": cannot give the new file a name (" + reasonOf(error) + ")");
            }
        }
        // rename replaces the old target in one step; if it fails, the extra name is removed and
        // the file is still open.
        if (::rename(name.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(name.c_str());
            throw std::runtime_error(target + ": cannot move " + name + " to this name (" + reasonOf(error) + ")");
        }
    } else {
        // A named temporary simply moves over the target.
        if (::rename(path_.c_str(), target.c_str()) != 0) {
            const int error = errno;
            throw std::runtime_error(target + ": cannot move " + path_ + " to this name (" + reasonOf(error) + ")");
        }
    }
    // Once published, the file is no longer temporary, so the destructor only closes it.
    anonymous_ = temporary_ = false;
    path_ = target;
}

void NativeFile::discardTemporary() noexcept
{
    // An unnamed temporary needs no unlink, since closing it removes it.
    if (temporary_ && !anonymous_)
        ::unlink(path_.c_str());
    temporary_ = false;
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

FileStamp NativeFile::stamp() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        fail("cannot read the file's status");
    return stampFrom(st);
}

FileOwnership NativeFile::ownership() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        fail("cannot read the file's status");
    // The 07777 mask keeps the permission bits along with the set-id and sticky bits.
    return {static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
            static_cast<unsigned>(st.st_gid)};
}

void NativeFile::setModeAndOwner(unsigned mode, unsigned owner, unsigned group)
{
    // The owner first: changing it may clear the set-id bits that the mode then restores.
    if (::fchown(fd_, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0)
        (void)::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(group));
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0)
        fail("cannot set the file's permissions");
}

std::uint64_t NativeFile::size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        fail("cannot read the file size");
    return static_cast<std::uint64_t>(st.st_size);
}

void NativeFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    std::size_t done = 0;
    while (done < out.size()) {
        // Short reads loop, with each call continuing at offset + done.
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read " + std::to_string(out.size()) + " bytes at offset " + std::to_string(offset));
        }
        // A return of 0 means end of file before the span was filled.
        if (n == 0)
            throw std::runtime_error(path_ + ": cannot read " + std::to_string(out.size()) + " bytes at offset " +
                                     std::to_string(offset) + " (the file ends before)");
        done += static_cast<std::size_t>(n);
    }
}

void NativeFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write " + std::to_string(bytes.size()) + " bytes at offset " + std::to_string(offset));
        }
        // A write that moves no bytes is reported as a lack of space.
        if (n == 0) {
            errno = ENOSPC;
            fail("cannot write " + std::to_string(bytes.size()) + " bytes at offset " + std::to_string(offset));
        }
        done += static_cast<std::size_t>(n);
    }
}

void NativeFile::copyFrom(const NativeFile& source, std::uint64_t sourceOffset, std::uint64_t length,
                          std::uint64_t targetOffset)
{
    if (length == 0)
        return;
    // Subtracting avoids overflow in offset + length: with size 100, offset 90 and length 20, 20 >
    // 10 throws.
    if (sourceOffset > source.size() || length > source.size() - sourceOffset)
        throw std::runtime_error(source.path_ + ": cannot read " + std::to_string(length) + " bytes at offset " +
                                 std::to_string(sourceOffset) + " (the file ends before)");
#ifdef __linux__
    auto in = static_cast<off_t>(sourceOffset);
    auto out = static_cast<off_t>(targetOffset);
    std::uint64_t left = length;
    while (left > 0) {
        // Each call moves at most 1 GiB, and copy_file_range advances in and out itself.
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 30));
        const ssize_t n = ::copy_file_range(source.fd_, &in, fd_, &out, step, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kernels and file systems without the call (or across devices) refuse it before any
            // byte moved; the buffered copy takes over from where it stopped.
            if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM) {
                // in, out and left already account for the bytes moved, so the buffered copy
                // continues from there.
                copyThroughBuffer(source, static_cast<std::uint64_t>(in), left, static_cast<std::uint64_t>(out));
                return;
            }
            fail("cannot copy " + std::to_string(length) + " bytes from " + source.path_);
        }
        // A return of 0 means the source ended before the requested range.
        if (n == 0)
            throw std::runtime_error(source.path_ + ": cannot read " + std::to_string(left) + " bytes at offset " +
                                     std::to_string(in) + " (the file ends before)");
        left -= static_cast<std::uint64_t>(n);
    }
#else
    copyThroughBuffer(source, sourceOffset, length, targetOffset);
#endif
}

void NativeFile::copyThroughBuffer(const NativeFile& source, std::uint64_t sourceOffset, std::uint64_t length,
                                   std::uint64_t targetOffset)
{
    // The buffer is at most 1 MiB, and smaller for short copies.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 20)));
    std::uint64_t done = 0;
    while (done < length) {
        const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, buffer.size()));
        const std::span<std::uint8_t> chunk(buffer.data(), step);
        source.readAt(sourceOffset + done, chunk);
        writeAt(targetOffset + done, chunk);
        done += step;
    }
}

void NativeFile::sync()
{
    int rc;
    do
        rc = ::fsync(fd_);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail("cannot flush the file to the disk");
}

void NativeFile::close()
{
    if (fd_ < 0)
        return;
    // fd_ is set to -1 before close, so a throw cannot lead to a second close; EINTR is not
    // reported.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR)
        fail("cannot close the file");
}

std::optional<FileStamp> stampOf(const std::string& path)
{
    struct stat st {};
    // stat follows links; a missing path gives nothing.
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return stampFrom(st);
}

std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        // lstat stops at the first path that is not a link, or that is missing, and returns it.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // After 40 links the chain counts as a loop.
        if (hops >= 40)
            throw std::runtime_error(path + ": too many levels of symbolic links");
        // A link's st_size is the length of its target; 255 is used when that is 0, plus one byte
        // of room.
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            const int error = errno;
            throw std::runtime_error(current + ": cannot read the symbolic link (" + reasonOf(error) + ")");
        }
        std::string target(buffer.data(), static_cast<std::size_t>(n));
        // A relative target is taken from the link's folder: "/a/link" pointing to "x" gives
        // "/a/x".
        if (!target.empty() && target[0] != '/') {
            const auto slash = current.rfind('/');
            if (slash != std::string::npos)
                target = current.substr(0, slash + 1) + target;
        }
        current = std::move(target);
    }
}

bool isSpecialFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // A missing path counts as not special.
    return !S_ISREG(st.st_mode);
}

bool syncFolder(const std::string& folder)
{
    // An empty folder means the current one; syncing a folder writes out its entries, such as
    // names added by link or rename.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace dodari
