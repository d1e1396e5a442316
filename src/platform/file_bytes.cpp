/*
 * Reads a whole regular file into a string through POSIX calls. It reserves room from the size
 * fstat reports, then reads in 64 KiB chunks until end of file, so the result is whatever read
 * returned. On every failure the output is empty and reason holds a short text: the system error
 * for open and read, a folder or non-regular note, or an out-of-memory note.
 */
#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace dodari {

bool readFileBytes(const std::string& nativePath, std::string& bytes, std::string& reason)
{
    bytes.clear();
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return false;
    }
    try {
        // A size too large to reserve throws bad_alloc, which the handler below turns into a
        // reason.
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                // Interrupted reads are retried.
                if (errno == EINTR)
                    continue;
                reason = std::strerror(errno);
                ::close(fd);
                bytes.clear();
                return false;
            }
            if (n == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        bytes.clear();
        reason = "not enough memory";
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace dodari
