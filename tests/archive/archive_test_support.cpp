/*
 * Builds test fixtures on disk and in memory. It makes unique scratch folders that are removed
 * with their contents, writes files below them, and makes archive entries whose content is
 * produced lazily. It also lays out archives by hand, so tests can feed the reader tables and data
 * that the writer would never produce.
 */
#include "archive_test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>

#include "archive/byte_order.h"
#include "archive/compression_adapter.h"
#include "archive/pak_key.h"

namespace fs = std::filesystem;

namespace dodari::test {

ScratchDir::ScratchDir()
{
    // Folders go under DODARI_TEST_OUTPUT when it is set, otherwise under the system temp folder.
    // The static counter keeps names distinct within one run even if the random number repeats.
    static std::atomic<int> counter{0};
    const char* out = std::getenv("DODARI_TEST_OUTPUT");
    const fs::path base = out ? fs::path(out) : fs::temp_directory_path();
    std::random_device random;
    path_ = base / ("archive-" + std::to_string(random()) + "-" + std::to_string(++counter));
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir()
{
    // The error_code overload stops a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ScratchDir::writeFile(const std::string& rel, const std::vector<std::uint8_t>& bytes) const
{
    const fs::path file = path_ / rel;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::string ScratchDir::writeFile(const std::string& rel, const std::string& text) const
{
    return writeFile(rel, bytesOf(text));
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PakInputEntry entry(const std::string& path, const std::string& content)
{
    // The lambda holds its own copy of content and makes the bytes each time it is called. nullopt
    // leaves the storage choice to the writer.
    return {path, [content] { return bytesOf(content); }, std::nullopt};
}

PakInputEntry rawEntry(const std::string& path, const std::string& content)
{
    PakEntryOptions raw;
    raw.store = true;
    return {path, [content] { return bytesOf(content); }, raw};
}

std::vector<std::uint8_t> handArchive(const std::vector<HandFile>& files)
{
    // The first four bytes hold the table offset, which is filled in once the data is laid out.
    std::vector<std::uint8_t> archive(4, 0);
    std::vector<std::string> dirs;
    for (const auto& f : files)
        if (std::find(dirs.begin(), dirs.end(), f.dir) == dirs.end())
            dirs.push_back(f.dir);
    std::vector<PakRecord> records;
    for (const auto& dir : dirs) {
        PakRecord d;
        d.isDirectory = true;
        d.name = dir;
        // This is an index rather than a reference because later push_backs may reallocate
        // records. Files are grouped by directory, so data order can differ from input order: dirs
        // "", "X", "" with 3, 2 and 1 stored bytes give offsets 4, 8, 7 and a table offset of 10.
        const std::size_t at = records.size();
        records.push_back(d);
        for (const auto& f : files) {
            if (f.dir != dir)
                continue;
            PakRecord r;
            r.name = f.name;
            r.offset = static_cast<std::int32_t>(archive.size());
            r.flags = f.flags;
            r.uncompressedSize = f.uncompressedSize;
            r.storedSize = static_cast<std::int32_t>(f.stored.size());
            archive.insert(archive.end(), f.stored.begin(), f.stored.end());
            records.push_back(r);
            ++records[at].fileCount;
        }
    }
    storeLe32(archive, 0, static_cast<std::int32_t>(archive.size()));
    appendPakTable(archive, records);
    return archive;
}

std::vector<std::uint8_t> archiveWithTable(const std::vector<std::uint8_t>& table)
{
    // The first word is 4, which points just past itself to where the table length and the
    // scrambled table follow.
    std::vector<std::uint8_t> archive{4, 0, 0, 0};
    appendLe32(archive, static_cast<std::int32_t>(table.size()));
    std::vector<std::uint8_t> scrambled = table;
    scramblePakTable(scrambled);
    archive.insert(archive.end(), scrambled.begin(), scrambled.end());
    return archive;
}

std::vector<std::uint8_t> implode(const std::string& text, unsigned dictSize)
{
    std::vector<std::uint8_t> out;
    ImplodeStream(bytesOf(text), out, dictSize);
    return out;
}

} // namespace dodari::test
