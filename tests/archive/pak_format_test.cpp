// The archive layout as read: the key, the table walk and its bounds, damaged archives.
#include <gtest/gtest.h>

#include "archive/archive_error.h"
#include "archive/byte_order.h"
#include "archive/catalogue.h"
#include "archive/pak_key.h"
#include "archive/pak_reader.h"
#include "archive_test_support.h"

namespace dodari {
namespace {

using test::archiveWithTable;
using test::bytesOf;

// Builds a directory record as these tests lay it out: the path bytes, a terminating zero, then
// the file count as a little-endian 32-bit word. For example, "A\\" with count 1 takes 2 + 1 + 4 =
// 7 bytes.
std::vector<std::uint8_t> dirRecord(const std::string& path, std::int32_t count)
{
    std::vector<std::uint8_t> out(path.begin(), path.end());
    out.push_back(0);
    appendLe32(out, count);
    return out;
}

// Builds a file record: the name, a terminating zero, then four little-endian 32-bit words in the
// order offset, flags, uncompressed size, stored size. A one-character name gives 1 + 1 + 16 = 18
// bytes.
std::vector<std::uint8_t> fileRecord(const std::string& name, std::int32_t offset, std::int32_t flags,
                                     std::int32_t usize, std::int32_t ssize)
{
    std::vector<std::uint8_t> out(name.begin(), name.end());
    out.push_back(0);
    appendLe32(out, offset);
    appendLe32(out, flags);
    appendLe32(out, usize);
    appendLe32(out, ssize);
    return out;
}

// Joins the parts in the given order, so a test can write a table as a list of records.
std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PakKey, IsTheFixedTextAndRestartsEveryTable)
{
    const auto& key = pakKey();
    EXPECT_EQ(key.size(), 118u);
    EXPECT_EQ(key[0], 'U');
    EXPECT_EQ(key[117], 'A');
    EXPECT_EQ(key[116], 'A');
    EXPECT_EQ(key[115], '9');

    // An all-zero table makes every scrambled byte equal to the key byte used at its position, so
    // the checks below show where the key index stands.
    std::vector<std::uint8_t> table(240, 0);
    scramblePakTable(table);
    EXPECT_EQ(table[0], key[0]);
    EXPECT_EQ(table[117], key[117]);
    EXPECT_EQ(table[118], key[0]); // wraps from 117 to 0
    // 236 is 2 × 118, so the key restarts here for the second time.
    EXPECT_EQ(table[236], key[0]);
    // A second pass brings back the zeros, so the same call both scrambles and unscrambles.
    scramblePakTable(table);
    EXPECT_EQ(table, std::vector<std::uint8_t>(240, 0));
}

TEST(PakTableWalk, SmallestTablesAndCountsThatAddNothing)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> table;
        std::vector<std::string> names; // records expected, in order
    };
    // The first two cases show the walk needs more than five bytes to start. An empty-path
    // directory record is 0 + 1 + 4 = 5 bytes and yields nothing. For the same reason, a trailing
    // run of exactly five zero bytes is not read as a further directory. A zero count, or the most
    // negative count 0x80000000, sends the walk straight to the next directory record.
    const std::vector<Case> cases = {
        {"empty table", {}, {}},
        {"exactly five bytes: the walk never starts", dirRecord("", 1), {}},
        {"count 0 is followed by the next directory",
         concat({dirRecord("A\\", 0), dirRecord("B\\", 1), fileRecord("x.txt", 4, 0, 0, 0)}),
         {"A\\", "B\\", "x.txt"}},
        {"negative count is followed by the next directory",
         concat({dirRecord("A\\", static_cast<std::int32_t>(0x80000000u)), dirRecord("B\\", 1),
                 fileRecord("y.txt", 4, 0, 0, 0)}),
         {"A\\", "B\\", "y.txt"}},
        {"fewer than five bytes left end the walk",
         concat({dirRecord("A\\", 1), fileRecord("z", 4, 0, 0, 0), {0, 0, 0, 0, 0}}),
         {"A\\", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto records = decodePakTable(c.table, "t.pak");
        std::vector<std::string> names;
        for (const auto& r : records)
            names.push_back(r.name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(PakTableWalk, FieldsAreLittleEndianAndUnaligned)
{
    // Offset 0x01020304 has four distinct bytes, so any byte-order slip changes it. 0x7FFFFFFF is
    // the largest positive word, and -2 shows the stored size is kept signed. The table is 8 + 4 +
    // 16 = 28 bytes.
    const auto table = concat({dirRecord("GR\\", 1), fileRecord("a.b", 0x01020304, 1, 0x7FFFFFFF, -2)});
    const auto records = decodePakTable(table, "t.pak");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].isDirectory);
    EXPECT_EQ(records[0].fileCount, 1);
    EXPECT_EQ(records[1].offset, 0x01020304);
    EXPECT_EQ(records[1].flags, 1);
    EXPECT_EQ(records[1].uncompressedSize, 0x7FFFFFFF);
    EXPECT_EQ(records[1].storedSize, -2);
    // The directory record's tableEnd is expected to equal the length of the whole table.
    EXPECT_EQ(records[0].tableEnd, table.size());
}

TEST(PakTableWalk, IgnoredExtensions)
{
    struct Case {
        const char* name;
        bool ignored;
    };
    // The match ignores case and looks only at the last extension. "a.b.OLD" and ".doc" are
    // ignored. "x.OLDER", "notes.DOCX", "DOC.txt" and a bare "doc" with no dot are kept.
    const Case cases[] = {{"notes.DOC", true}, {"notes.doc", true}, {"old.Old", true}, {"a.b.OLD", true},
                          {"notes.DOCX", false}, {"doc", false}, {"x.OLDER", false}, {"DOC.txt", false},
                          {".doc", true}, {"plain", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isIgnoredEntryName(c.name), c.ignored) << c.name;
}

TEST(PakTableWalk, DamagedArchivesRaiseNamedErrors)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;
        const char* fragment;
    };
    // Raw archive: a first word holding the offset of the table-size word, that size word, then
    // tail zero bytes. withHeader(4, 100, 10) is therefore an 18-byte file that claims a 100-byte
    // table.
    auto withHeader = [](std::int32_t t, std::int32_t s, std::size_t tail) {
        std::vector<std::uint8_t> a;
        appendLe32(a, t);
        appendLe32(a, s);
        a.resize(a.size() + tail, 0);
        return a;
    };
    // shortName has no terminating zero. shortCount ends "ABCDEFG" with a zero but leaves only two
    // bytes for the count. fileNameRuns has an unterminated file name. fileFieldsShort leaves 5 of
    // the 16 bytes a file record needs.
    std::vector<std::uint8_t> shortName = archiveWithTable(bytesOf("GRAPH\\NO_END_OF_NAME"));
    std::vector<std::uint8_t> shortCount = archiveWithTable(concat({bytesOf("ABCDEFG"), {0, 1, 0}}));
    std::vector<std::uint8_t> fileNameRuns = archiveWithTable(concat({dirRecord("A\\", 1), bytesOf("runaway")}));
    std::vector<std::uint8_t> fileFieldsShort =
        archiveWithTable(concat({dirRecord("A\\", 1), bytesOf("f"), {0, 1, 2, 3, 4, 5}}));
    // The huge count is not refused up front. The walk reads the one file record, then fails
    // looking for a second file name.
    std::vector<std::uint8_t> hugeCount = archiveWithTable(concat({dirRecord("A\\", 0x7FFFFFFF), fileRecord("f", 4, 0, 0, 0)}));
    const std::vector<Case> cases = {
        {"shorter than a header", {1, 2, 3}, "only 3 bytes"},
        {"table offset past the end", withHeader(1000, 0, 4), "past the end of the file"},
        {"negative table offset", withHeader(-8, 0, 4), "below 4"},
        {"table offset inside the header", withHeader(2, 0, 4), "below 4"},
        {"table size past the end", withHeader(4, 100, 10), "runs past the end of the file"},
        {"negative table size", withHeader(4, -1, 10), "negative table size"},
        {"directory name runs off the table", shortName, "directory name"},
        {"file count runs off the table", shortCount, "file count"},
        {"file name runs off the table", fileNameRuns, "file name"},
        {"file numbers run off the table", fileFieldsShort, "file record"},
        {"count larger than the table", hugeCount, "file name"},
    };
    // Each case is read twice, from memory and from a written file. Both errors must carry the
    // name the caller passed (the full path for the file) and the case's fragment.
    test::ScratchDir scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readPakTableFromMemory(c.archive, "damaged.pak");
            ADD_FAILURE() << "no error from memory";
        } catch (const ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find("damaged.pak"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        const std::string file = scratch.writeFile("damaged.pak", c.archive);
        try {
            readPakTable(file);
            ADD_FAILURE() << "no error from the file";
        } catch (const ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

// An archive held in memory whose table (or its size word) runs a few bytes past the end of the
// buffer is refused as damaged; the same archive with every byte present reads.
TEST(PakTableWalk, TableRunningPastTheEndOfAMemoryBufferIsRefused)
{
    // Table: directory "D\\" with count 1, then "a.txt" with offset 4, flags 0, sizes 0 and 4.
    // That is 3 + 4 + 6 + 16 = 29 bytes.
    std::vector<std::uint8_t> table = {'D', '\\', 0};
    appendLe32(table, 1);
    for (const char c : std::string("a.txt"))
        table.push_back(static_cast<std::uint8_t>(c));
    table.push_back(0);
    for (const int value : {4, 0, 0, 4})
        appendLe32(table, value);
    const std::vector<std::uint8_t> whole = archiveWithTable(table);
    ASSERT_EQ(readPakTableFromMemory(whole, "mem.pak").records.size(), 2u);
    // Dropping 1 to 4 final bytes leaves the declared table size larger than the bytes present.
    for (std::size_t missing = 1; missing <= 4; ++missing) {
        SCOPED_TRACE(missing);
        // The table's last bytes are missing.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(missing));
        EXPECT_THROW(readPakTableFromMemory(cut, "mem.pak"), ArchiveError);
        // The table-size word itself is partly past the end.
        std::vector<std::uint8_t> far = whole;
        // Points the first word at far.size() - 4 + missing. With missing = 1, only three bytes of
        // the size word are in the buffer.
        storeLe32(far, 0, static_cast<std::int32_t>(far.size() - 4 + missing));
        try {
            readPakTableFromMemory(far, "mem.pak");
            ADD_FAILURE() << "no exception";
        } catch (const ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find("mem.pak: damaged archive"), std::string::npos) << e.what();
        }
    }
}

TEST(PakTableWalk, MissingFileIsNamed)
{
    try {
        // The folder does not exist. The error must still name the file.
        readPakTable("/nonexistent/folder/missing.pak");
        FAIL();
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.pak"), std::string::npos);
    }
}

// The key index is checked against table position rather than record start, across records that
// straddle both restarts.
TEST(PakTableWalk, KeyIndexRunsAcrossRecordsAndWraps)
{
    // Names long enough that records straddle table byte 118 and 236.
    std::vector<PakInputEntry> entries;
    const std::string longDir = "GRAPH\\obj3d\\interactive\\NPC\\a_very_long_folder_name_for_the_key_wrap";
    for (int i = 0; i < 6; ++i)
        entries.push_back(test::rawEntry(longDir + "\\file_number_" + std::to_string(i) + ".asl", "x"));
    const auto archive = buildPakArchive(entries);
    const PakTable table = readPakTableFromMemory(archive, "long.pak");
    // More than two key lengths, so both restarts at 118 and 236 fall inside the table.
    ASSERT_GT(table.tableSize, 2 * 118);
    std::vector<std::string> files;
    for (const auto& r : table.records)
        if (!r.isDirectory)
            files.push_back(r.name);
    ASSERT_EQ(files.size(), 6u);
    // The last file lies beyond the second restart. Its name reads back only if the key index is
    // right there.
    EXPECT_EQ(files[5], "file_number_5.asl");
    // The content "x" is one byte, and the test expects a stored size of 1.
    EXPECT_EQ(table.records.back().storedSize, 1);
}

TEST(ReadPakDirectory, ReportsEntriesAndProgressOncePerDirectory)
{
    test::ScratchDir scratch;
    // Each entry gives a directory path, a file name and the content. The empty path is the root.
    // notes.doc and b.Old fall under the ignore rule, while c.DOCX does not.
    const auto archive = test::handArchive({{"", "root.txt", bytesOf("r")},
                                            {"GRAPH\\", "a.txt", bytesOf("a")},
                                            {"GRAPH\\", "notes.doc", bytesOf("d")},
                                            {"GRAPH\\", "b.Old", bytesOf("o")},
                                            {"GRAPH\\", "c.DOCX", bytesOf("c")},
                                            {"GRAPH\\OBJ3D\\", "d.txt", bytesOf("dd")}});
    const std::string file = scratch.writeFile("one.pak", archive);
    Catalogue catalogue;
    test::RecordingProgress progress;
    // An empty result from LoadArchives is what this test takes as success.
    ASSERT_TRUE(catalogue.LoadArchives("", {file}, &progress).empty());
    EXPECT_NE(catalogue.FindTreeNode("root.txt"), nullptr);
    EXPECT_NE(catalogue.FindTreeNode("GRAPH\\a.txt"), nullptr);
    EXPECT_NE(catalogue.FindTreeNode("GRAPH\\c.DOCX"), nullptr);
    EXPECT_EQ(catalogue.FindTreeNode("GRAPH\\notes.doc"), nullptr);
    EXPECT_EQ(catalogue.FindTreeNode("GRAPH\\b.Old"), nullptr);
    EXPECT_NE(catalogue.FindTreeNode("GRAPH\\OBJ3D\\d.txt"), nullptr);

    const TreeNode* d = catalogue.FindTreeNode("GRAPH\\OBJ3D\\d.txt");
    EXPECT_EQ(d->data->archive, file);
    EXPECT_EQ(d->data->storedSize, 2);

    const PakTable table = readPakTable(file);
    ASSERT_FALSE(progress.maximums.empty());
    // The maximum is the table size less 5, in line with the walk stopping once five or fewer
    // bytes remain.
    EXPECT_EQ(progress.maximums.back(), table.tableSize - 5);
    // One position for the archive's start, then one per directory record (3).
    ASSERT_EQ(progress.positions.size(), 1u + 3u);
    // The directory records here are "", "GRAPH\\" and "GRAPH\\OBJ3D\\". The final position
    // reported is the table's full size.
    EXPECT_EQ(progress.positions.back(), table.tableSize);
    // The caption is the archive's file name without its folder.
    EXPECT_EQ(progress.captions.front(), "one.pak");
}

} // namespace
} // namespace dodari
