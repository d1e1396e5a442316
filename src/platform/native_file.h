#pragma once
// An open file of the native file system, read and written at explicit offsets, with an in-kernel
// copy between two open files and a durable flush. The archive writer builds a new archive next to
// the old one with it: copying the kept entries must not pass every byte through user memory, and
// the new archive must be on the disk before it takes the old one's name.
//
// Every failure throws std::runtime_error "<file>: <what failed> (<system reason>)".
#include <cstdint>
#include <span>
#include <string>

namespace dodari {

class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    // Opens an existing regular file for reading.
    static NativeFile openForRead(const std::string& path);
    // Creates a file that must not exist yet, for writing (and reading back).
    static NativeFile createNew(const std::string& path);

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    std::uint64_t size() const;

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
    NativeFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    [[noreturn]] void fail(const std::string& what) const;
    void copyThroughBuffer(const NativeFile& source, std::uint64_t sourceOffset, std::uint64_t length,
                           std::uint64_t targetOffset);

    int fd_ = -1;
    std::string path_;
};

// Makes the creation, renaming and removal of names inside the folder durable. Returns false when
// the folder cannot be synced; the names themselves are then already changed, only not yet
// guaranteed on the disk.
bool syncFolder(const std::string& folder);

} // namespace dodari
