#pragma once
// Fixtures for the archive tests: scratch folders, archives built in code, a progress recorder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/pak_table_writer.h"
#include "archive/progress.h"

namespace dodari::test {

// A fresh folder, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& path() const { return path_; }
    // Native path with a trailing separator.
    std::string dir() const { return path_.string() + "/"; }
    // Writes a file below the folder (relative native path), creating folders.
    std::string writeFile(const std::string& rel, const std::vector<std::uint8_t>& bytes) const;
    std::string writeFile(const std::string& rel, const std::string& text) const;

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> bytesOf(const std::string& text);
std::vector<std::uint8_t> readFile(const std::filesystem::path& file);

// An archive entry given by path and text content, with an optional storage choice.
PakInputEntry entry(const std::string& path, const std::string& content);
PakInputEntry rawEntry(const std::string& path, const std::string& content);

// A file record with hand-chosen stored bytes and numbers, for archives the writer would never
// make (wrong flags, damaged data, hostile names).
struct HandFile {
    std::string dir;  // directory record name as stored ("" = root)
    std::string name;
    std::vector<std::uint8_t> stored;
    std::int32_t flags = 0;
    std::int32_t uncompressedSize = 0;
};
// Lays the files out gap-free with one directory record per distinct dir, in order of appearance.
std::vector<std::uint8_t> handArchive(const std::vector<HandFile>& files);

// An archive whose table is exactly `table` (unscrambled here, scrambled on the way out).
std::vector<std::uint8_t> archiveWithTable(const std::vector<std::uint8_t>& table);

std::vector<std::uint8_t> implode(const std::string& text, unsigned dictSize = 4096);

class RecordingProgress : public IProgress {
public:
    void setCaption(const std::string& caption) override { captions.push_back(caption); }
    void setMaximum(int maximum) override { maximums.push_back(maximum); }
    void setPosition(int position) override { positions.push_back(position); }
    void showIfHidden() override { ++shows; }
    void processEvents() override { ++events; }
    std::vector<std::string> captions;
    std::vector<int> maximums;
    std::vector<int> positions;
    int shows = 0;
    int events = 0;
};

} // namespace dodari::test
