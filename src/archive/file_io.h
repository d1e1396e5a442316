#pragma once
// Whole-file and ranged reads and the all-or-nothing file write used by extraction and the
// archive writer. File names are native paths. Every failure raises ArchiveError naming the file.
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/native_file.h"

namespace dodari {

// A regular file open for reading; folders, named pipes and devices are refused.
class InputFile {
public:
    explicit InputFile(const std::string& nativeFile);
    std::uint64_t size() const { return size_; }
    // Reads exactly out.size() bytes at offset; a range past the end of the file is an error.
    void readAt(std::uint64_t offset, std::span<std::uint8_t> out);
    const std::string& name() const { return name_; }
    // The version of the file that is open (it stays this one even when the name is replaced).
    const FileStamp& stamp() const { return stamp_; }

private:
    std::string name_;
    NativeFile file_;
    FileStamp stamp_;
    std::uint64_t size_ = 0;
};

std::vector<std::uint8_t> readWholeFile(const std::string& nativeFile);

// Writes to a temporary file beside the target (unnamed where the file system allows it) and
// gives it the target's name only once every byte is written, so a failure never leaves a
// half-written file and a killed process leaves no temporary file behind (see
// removeStaleTemporaries for file systems without unnamed files). Missing folders are created.
//
// Before a file replaces an existing one it is flushed to the disk, and the folder after the
// rename, so that a crash leaves the old or the new file, never an empty one. A durable writer
// (a whole archive) does so also for a new name; extraction of many new files does not pay one
// flush per file for files that replace nothing.
class AtomicFileWriter {
public:
    enum class Durability { WhenReplacing, Always };
    explicit AtomicFileWriter(const std::string& nativeFile, Durability durability = Durability::WhenReplacing);
    ~AtomicFileWriter(); // drops the temporary file unless commit() succeeded
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes); // overwrite earlier bytes
    std::uint64_t position() const { return position_; }
    void commit();

    // Whether commit() replaced an existing file (rather than creating a new name).
    bool replacedExisting() const { return replaced_; }

private:
    std::string target_;
    NativeFile out_;
    Durability durability_;
    std::uint64_t position_ = 0;
    bool committed_ = false;
    bool replaced_ = false;
};

void writeFileAtomically(const std::string& nativeFile, std::span<const std::uint8_t> bytes,
                         AtomicFileWriter::Durability durability = AtomicFileWriter::Durability::WhenReplacing);

} // namespace dodari
