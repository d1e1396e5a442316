// Archives as this system writes them: layout, storage choices, failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_error.h"
#include "archive/byte_order.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/pak_reader.h"
#include "archive/pak_table_writer.h"
#include "archive_test_support.h"

namespace dodari {
namespace {

using test::bytesOf;

// Four files under three top folders, given out of order and with mixed letter case, test how the
// writer lays out stored data and lists directories.
TEST(PakWriter, LayoutIsGapFreeWithOneRecordPerLevel)
{
    const std::vector<PakInputEntry> entries = {
        test::entry("GRAPH\\obj3d\\textures\\door.bmp", std::string(300, 'd')),
        test::rawEntry("root.ini", "[LANGUAGE]\r\n"),
        test::entry("GRAPH\\levels\\level11\\level11.dlf", "dlf"),
        test::entry("graph\\OBJ3D\\textures\\wall.bmp", "wall"),
    };
    const auto archive = buildPakArchive(entries);
    const PakTable table = readPakTableFromMemory(archive, "w.pak");

    std::vector<std::string> dirs;
    // The first entry's stored bytes start at offset 4; each next entry must start right where the
    // previous one ended.
    std::int64_t expectedOffset = 4;
    std::int64_t storedTotal = 0;
    for (const auto& rec : table.records) {
        if (rec.isDirectory) {
            dirs.push_back(rec.name + "#" + std::to_string(rec.fileCount));
            continue;
        }
        EXPECT_EQ(rec.offset, expectedOffset) << rec.name;
        expectedOffset += rec.storedSize;
        storedTotal += rec.storedSize;
    }
    // Every directory level gets its own record, even one holding no files directly (count 0).
    // Levels come in name order, not input order. "GRAPH\obj3d\textures" and
    // "graph\OBJ3D\textures" merge into one record of two files, under the spelling that came
    // first.
    const std::vector<std::string> expectedDirs = {"#1", "GRAPH\\#0", "GRAPH\\levels\\#0",
                                                   "GRAPH\\levels\\level11\\#1", "GRAPH\\obj3d\\#0",
                                                   "GRAPH\\obj3d\\textures\\#2"};
    EXPECT_EQ(dirs, expectedDirs);
    // The table follows the last stored byte with no gap.
    EXPECT_EQ(table.tableOffset, 4 + storedTotal);
    // Four bytes sit between the data and the table; appendPakTable below shows they hold the
    // table's length.
    EXPECT_EQ(archive.size(), static_cast<std::size_t>(table.tableOffset) + 4 + table.tableSize);
}

TEST(PakWriter, StorageChoicesAndHeaders)
{
    struct Case {
        const char* what;
        PakEntryOptions options;
        std::string content;
        std::int32_t flags;
        int header; // second byte of the stored bytes, or -1 for raw
    };
    PakEntryOptions raw;
    raw.store = true;
    PakEntryOptions d1024;
    d1024.dictSize = 1024;
    PakEntryOptions d2048;
    d2048.dictSize = 2048;
    PakEntryOptions best;
    best.level = dcl::ImplodeLevel::Best;
    const std::string text = "ON INIT {\r\n  SETNAME \"door\"\r\n  ACCEPT\r\n}\r\n";
    // The header byte is 4, 5 or 6 for a 1024-, 2048- or 4096-byte dictionary, so the default is
    // 4096.
    const std::vector<Case> cases = {
        {"imploded by default", {}, text, 1, 6},
        {"1024-byte dictionary", d1024, text, 1, 4},
        {"2048-byte dictionary", d2048, text, 1, 5},
        {"best parse", best, text + text + text, 1, 6},
        {"raw", raw, text, 0, -1},
        {"raw bytes that would read as imploded are imploded", raw, std::string("\0\x06tail", 6), 1, 6},
        {"empty raw entry", raw, "", 0, -1},
        {"empty imploded entry", {}, "", 1, 6},
    };
    test::ScratchDir scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry's source is a callable the writer invokes later, so it keeps its own copy of
        // the bytes.
        const std::string content = c.content;
        const std::string file = scratch.dir() + "s.pak";
        writePakArchive(file, {{"DIR\\e.asl", [content] { return bytesOf(content); }, c.options}});
        const PakTable table = readPakTable(file);
        // One record is the "DIR\" directory and the other is the file.
        ASSERT_EQ(table.records.size(), 2u);
        const PakRecord& rec = table.records[1];
        EXPECT_EQ(rec.flags, c.flags);
        const auto stored = test::readFile(file);
        if (c.header < 0) {
            // Raw entries record 0 as their uncompressed size and their plain length as stored
            // size.
            EXPECT_EQ(rec.uncompressedSize, 0);
            EXPECT_EQ(rec.storedSize, static_cast<std::int32_t>(content.size()));
        } else {
            EXPECT_EQ(rec.uncompressedSize, static_cast<std::int32_t>(content.size()));
            // The entry's data begins at offset 4: its mode byte (0, binary) and then its
            // dictionary byte.
            EXPECT_EQ(stored[4], 0);
            EXPECT_EQ(stored[5], c.header);
        }
        Catalogue catalogue;
        // An empty result from LoadArchives means the archive loaded without errors.
        ASSERT_TRUE(catalogue.LoadArchives("", {file}, nullptr).empty());
        EXPECT_EQ(ReadEntryData(catalogue, catalogue.FindTreeNode("DIR\\e.asl")), bytesOf(content));
    }
}

TEST(PakWriter, RefusesBadPathsAndLeavesNoFileOnFailure)
{
    test::ScratchDir scratch;
    const std::string file = scratch.dir() + "bad.pak";
    // These paths are rejected: an empty path, a doubled separator, a trailing separator, a
    // leading separator and an embedded NUL.
    for (const std::string& path : std::vector<std::string>{"", "A\\\\b.txt", "A\\", "\\lead.txt", std::string("nul\0x", 5)}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(writePakArchive(file, {test::entry(path, "x")}), ArchiveError);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // The second entry's source throws while the archive is being written, after the first entry
    // succeeded.
    std::vector<PakInputEntry> failing = {test::entry("A\\ok.txt", "fine"),
                                          {"A\\broken.txt", []() -> std::vector<std::uint8_t> {
                                               throw ArchiveError("source.txt", "cannot read");
                                           }, std::nullopt}};
    EXPECT_THROW(writePakArchive(file, failing), ArchiveError);
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(scratch.path()))
        left.push_back(item.path().filename().string());
    // A failed write removes both the archive and its temporary file but leaves the dot-prefixed
    // lock file.
    EXPECT_EQ(left, std::vector<std::string>{".bad.pak.lock"}) << "no archive and no temporary file, only the lock";
}

TEST(PakWriter, TableEncodingMatchesTheRecords)
{
    std::vector<PakRecord> records(3);
    records[0].isDirectory = true;
    records[0].name = "A\\";
    records[0].fileCount = 2;
    records[1].name = "x";
    records[1].offset = 4;
    records[1].flags = 1;
    records[1].uncompressedSize = 10;
    records[1].storedSize = 3;
    records[2].name = "y";
    const auto table = encodePakTable(records);
    // The directory record takes its 2-character name plus one byte and a 4-byte count. Each file
    // record takes its 1-character name plus one byte and 16 bytes for its four numbers.
    EXPECT_EQ(table.size(), 3u + 4u + 2u * (2u + 16u));
    const auto decoded = decodePakTable(table, "t");
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[1].uncompressedSize, 10);

    std::vector<std::uint8_t> withSize;
    appendPakTable(withSize, records);
    // The appended form starts with the table length as a little-endian 32-bit value, and its
    // table bytes differ from encodePakTable's plain output.
    EXPECT_EQ(readLe32(withSize, 0), static_cast<std::int32_t>(table.size()));
    EXPECT_NE(withSize[4], table[0]); // scrambled
}

} // namespace
} // namespace dodari
