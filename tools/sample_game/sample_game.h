#pragma once
// The sample game: archives with raw and imploded entries, loose user files that override them,
// cfg.ini, the localisation file, pictures, sounds, scripts, models with their tweak donors and
// animations. Content is added by one small function per kind of data (sample_content.h).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/pak_table_writer.h"

namespace dodari::sample {

class SampleGame {
public:
    // Adds an entry to the named archive (created on first use, written in order of creation).
    void addEntry(const std::string& archive, const std::string& path, std::vector<std::uint8_t> bytes,
                  const PakEntryOptions& options = {});
    // A loose file below the game folder (native relative path, any letter case).
    void addLooseFile(const std::string& relPath, std::vector<std::uint8_t> bytes);

    // Writes everything below outDir. An existing folder is replaced only when an earlier run of the
    // generator made it; any other non-empty folder is refused.
    void write(const std::string& outDir) const;

private:
    struct Entry {
        std::string path;
        std::vector<std::uint8_t> bytes;
        PakEntryOptions options;
    };
    std::vector<std::string> archiveOrder_;
    std::map<std::string, std::vector<Entry>> archives_;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> loose_;
};

// Fills the game with every kind of content the generator knows.
void buildSampleGame(SampleGame& game);

} // namespace dodari::sample
