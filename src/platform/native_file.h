#pragma once
// An open file of the native file system, read and written at explicit offsets, with an in-kernel
// copy between two open files and a durable flush. The archive writer builds a new archive next to
// the old one with it: copying the kept entries must not pass every byte through user memory, and
// the new archive must be on the disk before it takes the old one's name.
//
// Every failure throws std::runtime_error "<file>: <what failed> (<system reason>)".
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dodari {

// Which file a name stood for, and in which version: a file replaced by another under the same
// name has another inode; one rewritten in place has another size or modification time.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::uint64_t size = 0;
    long long mtimeSec = 0;
    long long mtimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
};

// Permission bits, owner and group of a file.
struct FileOwnership {
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    // Opens an existing regular file for reading. Anything else (a folder, a named pipe, a device)
    // is refused without waiting for a writer at the other end.
    static NativeFile openForRead(const std::string& path);
    // Creates a file that must not exist yet, for writing (and reading back).
    static NativeFile createNew(const std::string& path, unsigned mode = 0666);
    // A file that is to replace (or become) target once complete, created in target's folder
    // with the given permissions (less the umask). Where the file system allows it the file has no
    // name until publish(), so a process killed before then leaves nothing behind; elsewhere it is
    // named target + tag + "<pid>-<n>", which removeStaleTemporaries() recognises.
    static NativeFile createTemporaryFor(const std::string& target, const std::string& tag, unsigned mode = 0666);
    // Gives a temporary file the name target in one step, replacing what target named. The file
    // stays open; path() is target afterwards.
    void publish(const std::string& target);
    // Removes a named temporary file and closes it; never throws. For clean-up after a failure.
    void discardTemporary() noexcept;
    bool isAnonymous() const { return anonymous_; }

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    std::uint64_t size() const;
    FileStamp stamp() const;
    FileOwnership ownership() const;
    // Sets the permission bits exactly (no umask), and the owner and group where the process may
    // (a failure to change the owner is ignored: only the super-user can give files away).
    void setModeAndOwner(unsigned mode, unsigned owner, unsigned group);

    // Reads exactly out.size() bytes at offset; a file shorter than that is an error.
    void readAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // Writes every byte at offset.
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Copies length bytes of source, starting at sourceOffset, to this file at targetOffset. Uses
    // the kernel's file-to-file copy where it can, else a 1 MiB buffer.
    void copyFrom(const NativeFile& source, std::uint64_t sourceOffset, std::uint64_t length,
                  std::uint64_t targetOffset);
    // Waits until the file's data are on the disk.
    void sync();
    // Closes the file, reporting a failed close (which can be where a full disk shows up).
    void close();

private:
    NativeFile(int fd, std::string path, bool anonymous = false)
        : fd_(fd), path_(std::move(path)), anonymous_(anonymous)
    {
    }
    [[noreturn]] void fail(const std::string& what) const;
    void copyThroughBuffer(const NativeFile& source, std::uint64_t sourceOffset, std::uint64_t length,
                           std::uint64_t targetOffset);

    int fd_ = -1;
    std::string path_;
    bool anonymous_ = false;   // created unnamed; publish() links it in
    bool temporary_ = false;   // a temporary file not yet published
};

// The stamp of the file a name leads to (following symbolic links), or nullopt when there is none.
std::optional<FileStamp> stampOf(const std::string& path);

// The file a path finally stands for: symbolic links are followed (relative ones from their own
// folder), the rest of the path kept as given. A name without links comes back unchanged; a link
// to nothing gives the name it points to. Throws std::runtime_error on a loop of links.
std::string followLinks(const std::string& path);

// Whether path names something other than a regular file (a folder, named pipe, device, socket).
// A missing name is not "special".
bool isSpecialFile(const std::string& path);

// Makes the creation, renaming and removal of names inside the folder durable. Returns false when
// the folder cannot be synced; the names themselves are then already changed, only not yet
// guaranteed on the disk.
bool syncFolder(const std::string& folder);

} // namespace dodari
