#include "platform/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

} // namespace

NativeFile::~NativeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

NativeFile::NativeFile(NativeFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

void NativeFile::fail(const std::string& what) const
{
    const int error = errno;
    throw std::runtime_error(path_ + ": " + what + " (" + reasonOf(error) + ")");
}

NativeFile NativeFile::openForRead(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        throw std::runtime_error(path + ": cannot open the file (" + reasonOf(error) + ")");
    }
    NativeFile file(fd, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        file.fail("cannot read the file's status");
    if (S_ISDIR(st.st_mode))
        throw std::runtime_error(path + ": is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error(path + ": is not a regular file");
    return file;
}

NativeFile NativeFile::createNew(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        throw std::runtime_error(path + ": cannot create the file (" + reasonOf(error) + ")");
    }
    return NativeFile(fd, path);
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
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read " + std::to_string(out.size()) + " bytes at offset " + std::to_string(offset));
        }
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
    if (sourceOffset > source.size() || length > source.size() - sourceOffset)
        throw std::runtime_error(source.path_ + ": cannot read " + std::to_string(length) + " bytes at offset " +
                                 std::to_string(sourceOffset) + " (the file ends before)");
#ifdef __linux__
    auto in = static_cast<off_t>(sourceOffset);
    auto out = static_cast<off_t>(targetOffset);
    std::uint64_t left = length;
    while (left > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 30));
        const ssize_t n = ::copy_file_range(source.fd_, &in, fd_, &out, step, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kernels and file systems without the call (or across devices) refuse it before any
            // byte moved; the buffered copy takes over from where it stopped.
            if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM) {
                copyThroughBuffer(source, static_cast<std::uint64_t>(in), left, static_cast<std::uint64_t>(out));
                return;
            }
            fail("cannot copy " + std::to_string(length) + " bytes from " + source.path_);
        }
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
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR)
        fail("cannot close the file");
}

bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace dodari
