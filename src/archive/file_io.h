#pragma once
// Whole-file and ranged reads and the all-or-nothing file write used by extraction and the
// archive writer. File names are native paths. Every failure raises ArchiveError naming the file.
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace dodari {

class InputFile {
public:
    explicit InputFile(const std::string& nativeFile);
    std::uint64_t size() const { return size_; }
    // Reads exactly out.size() bytes at offset; a range past the end of the file is an error.
    void readAt(std::uint64_t offset, std::span<std::uint8_t> out);
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

std::vector<std::uint8_t> readWholeFile(const std::string& nativeFile);

// Writes to a temporary file beside the target and renames it over the target only once every
// byte is written, so a failure never leaves a half-written file. Missing folders are created.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& nativeFile);
    ~AtomicFileWriter(); // removes the temporary file unless commit() succeeded
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes); // overwrite earlier bytes
    std::uint64_t position() const { return position_; }
    void commit();

private:
    void check(const char* what);
    std::string target_;
    std::string temp_;
    std::ofstream out_;
    std::uint64_t position_ = 0;
    bool committed_ = false;
};

void writeFileAtomically(const std::string& nativeFile, std::span<const std::uint8_t> bytes);

} // namespace dodari
