/*
 * Gathers archive entries and loose files in memory, then writes them out in one pass. addEntry
 * groups entries by archive and remembers each archive's first appearance. write accepts only an
 * empty or marked folder, writes the marker, then the archives in that order, then the loose
 * files.
 */
#include "sample_game.h"

#include <filesystem>
#include <stdexcept>

#include "archive/file_io.h"
#include "sample_content.h"

namespace fs = std::filesystem;

namespace dodari::sample {

namespace {

constexpr const char* kMarker = ".dodari-sample-game";

} // namespace

void SampleGame::addEntry(const std::string& archive, const std::string& path, std::vector<std::uint8_t> bytes,
                          const PakEntryOptions& options)
{
    // Checked before the insert below, which would create the key and hide a new archive.
    if (!archives_.count(archive))
        archiveOrder_.push_back(archive);
    archives_[archive].push_back({path, std::move(bytes), options});
}

void SampleGame::addLooseFile(const std::string& relPath, std::vector<std::uint8_t> bytes)
{
    loose_.emplace_back(relPath, std::move(bytes));
}

void SampleGame::write(const std::string& outDir) const
{
    const fs::path out(outDir);
    std::error_code ec;
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec))
            throw std::runtime_error(outDir + ": exists and is not a folder");
        // Only the marker from an earlier run allows a non-empty folder to be deleted.
        const bool ours = fs::exists(out / kMarker, ec);
        if (!ours && !fs::is_empty(out, ec))
            throw std::runtime_error(outDir + ": folder is not empty and was not made by this generator");
        fs::remove_all(out);
    }
    fs::create_directories(out);
    writeFileAtomically((out / kMarker).string(), std::vector<std::uint8_t>{});
    for (const auto& name : archiveOrder_) {
        std::vector<PakInputEntry> entries;
        for (const auto& e : archives_.at(name)) {
            const auto* bytes = &e.bytes;
            // The reader copies bytes still owned by archives_; nothing in write changes
            // archives_, so the pointer stays valid.
            entries.push_back({e.path, [bytes] { return *bytes; }, e.options});
        }
        writePakArchive((out / name).string(), entries);
    }
    for (const auto& [rel, bytes] : loose_)
        writeFileAtomically((out / rel).string(), bytes);
}

// The call order fixes which archive appears first, and so the order archives are written.
void buildSampleGame(SampleGame& game)
{
    addConfig(game);
    addScripts(game);
    addLocalisation(game);
    addIgnoredEntries(game);
    addImages(game);
    addCharacterTextures(game);
    addSounds(game);
    addModels(game);
    addAnimations(game);
    addHoverContent(game);

    addLevels(game);
    addUserFiles(game);
}

} // namespace dodari::sample
