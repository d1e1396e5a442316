#pragma once
// The file operations of an archive rewrite, gathered in one overridable class so that tests can
// make any single step fail (a write, a copy, a flush, a close, a link or a rename) and check that
// the archive under its own name is still whole. The base class does the real work; every failure
// throws ArchiveError naming the file.
#include <cstdint>
#include <span>
#include <string>

#include "platform/native_file.h"

namespace dodari {

class ArchiveFiles {
public:
    virtual ~ArchiveFiles() = default;

    // Whether a file (or anything else) exists under the name; a folder counts.
    virtual bool exists(const std::string& path);
    virtual bool isFolder(const std::string& path);
    virtual NativeFile openForRead(const std::string& path);
    // Creates a file that must not exist yet.
    virtual NativeFile createNew(const std::string& path);
    // The file that is to become target (see NativeFile::createTemporaryFor), with the given
    // permission bits (less the umask).
    virtual NativeFile createTemporary(const std::string& target, unsigned mode);
    // Gives the complete temporary file the name target in one step (see NativeFile::publish).
    virtual void publish(NativeFile& file, const std::string& target);
    virtual void writeAt(NativeFile& file, std::uint64_t offset, std::span<const std::uint8_t> bytes);
    virtual void copy(const NativeFile& from, std::uint64_t fromOffset, std::uint64_t length, NativeFile& to,
                      std::uint64_t toOffset);
    virtual void sync(NativeFile& file);
    virtual void close(NativeFile& file);
    // Gives the existing file a second name in the same folder without copying it where the file
    // system allows hard links, else by a complete, flushed copy.
    virtual void link(const std::string& existing, const std::string& newName);
    // Moves from onto to in one step, replacing what to named.
    virtual void rename(const std::string& from, const std::string& to);
    // Clean-up after a failure: removes the name if it exists and never throws.
    virtual void removeQuietly(const std::string& path) noexcept;
    // Makes the renames in the folder durable; a failure is not an error (see syncFolder).
    virtual void syncFolderQuietly(const std::string& folder) noexcept;
};

} // namespace dodari
