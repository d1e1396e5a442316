// Storing one entry in a new or existing archive: the table it produces, the bytes it keeps, the
// backup, the refusals, and that no failure at any file step can damage the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "archive/archive_error.h"
#include "archive/archive_files.h"
#include "archive/byte_order.h"
#include "archive/catalogue.h"
#include "archive/compression_adapter.h"
#include "archive/entry_reader.h"
#include "archive/file_io.h"
#include "archive/pak_entry_writer.h"
#include "archive/pak_reader.h"
#include "archive/pak_rewrite_plan.h"
#include "archive/pak_table_writer.h"
#include "archive_test_support.h"
#include "platform/cp1252.h"

namespace fs = std::filesystem;

namespace dodari {
namespace {

using test::bytesOf;
using test::readFile;

// One archive read back: its table and, per entry path as stored, the stored and decoded bytes.
struct ReadBack {
    // The archive's table, parsed from the same bytes kept in file.
    PakTable table;
    std::vector<std::uint8_t> file;
    // Keyed by directory prefix plus record name in the letter case stored; content holds the same
    // entries after decompression.
    std::map<std::string, std::vector<std::uint8_t>> stored;
    std::map<std::string, std::vector<std::uint8_t>> content;
    // A count above 1 means two records name one path, possibly in different letter case.
    std::map<std::string, int> records; // records per upper-cased path
};

ReadBack readBack(const fs::path& archive)
{
    ReadBack r;
    r.file = readFile(archive);
    // Parsed from the buffer rather than the file, so the table describes exactly the bytes in
    // r.file.
    r.table = readPakTableFromMemory(r.file, archive.string());
    EXPECT_EQ(r.file.size(), static_cast<std::size_t>(r.table.tableOffset) + 4 + r.table.tableSize)
        << "an archive written here ends right after its table";
    // Runs on every archive read back, so each test also checks the data area of what the writer
    // produced.
    checkPakDataArea(r.table.records, r.table.tableOffset, archive.string());
    std::string dir;
    // A directory record sets the prefix for the file records after it, until the next directory
    // record. A name stored without its trailing backslash gets one, so "GRAPH\OBJ" and
    // "GRAPH\OBJ\" give the same paths, and the empty root name gives no prefix.
    for (const auto& rec : r.table.records) {
        if (rec.isDirectory) {
            dir = rec.name;
            if (!dir.empty() && dir.back() != '\\')
                dir += '\\';
            continue;
        }
        const std::string path = dir + rec.name;
        std::vector<std::uint8_t> bytes(r.file.begin() + rec.offset, r.file.begin() + rec.offset + rec.storedSize);
        std::vector<std::uint8_t> decoded;
        // Imploded data are exploded; anything else, such as a raw entry, counts as its own
        // content.
        if (looksImploded(bytes.data(), bytes.size()))
            ExplodeStream(bytes, 0, decoded, 0);
        else
            decoded = bytes;
        r.stored[path] = bytes;
        r.content[path] = decoded;
        // Counted under the upper-cased path so records that differ only in letter case add up.
        ++r.records[asciiUpper(path)];
    }
    return r;
}

// "D:name:count" for directory records, "F:name@offset" for file records.
std::vector<std::string> shape(const PakTable& table, bool withOffsets = false)
{
    std::vector<std::string> out;
    // For example "D:GRAPH\:0", then "F:x.asl", or "F:x.asl@4" with offsets.
    for (const auto& rec : table.records)
        out.push_back(rec.isDirectory ? "D:" + rec.name + ":" + std::to_string(rec.fileCount)
                                      : "F:" + rec.name + (withOffsets ? "@" + std::to_string(rec.offset) : ""));
    return out;
}

// The names in a folder, without the writers' lock files (which stay, empty, once made).
std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        // Only empty files named like ".x.lock" are skipped; a lock file with content would still
        // be listed and break the comparisons.
        if (name.size() > 5 && name[0] == '.' && name.ends_with(".lock") && fs::file_size(item.path()) == 0)
            continue;
        names.insert(name);
    }
    return names;
}

// A file of hand-placed records over a data area of the given bytes (for gaps and overlaps).
std::vector<std::uint8_t> rawArchive(const std::vector<std::uint8_t>& data, const std::vector<PakRecord>& records)
{
    std::vector<std::uint8_t> archive;
    archive.reserve(4 + data.size());
    // The first four bytes hold the table offset, 4 plus the data length, because the data start
    // right after them. No record is checked, so tests can build gaps, overlaps and out-of-range
    // entries.
    appendLe32(archive, static_cast<std::int32_t>(4 + data.size()));
    archive.insert(archive.end(), data.begin(), data.end());
    appendPakTable(archive, records);
    return archive;
}

PakRecord dirRec(const std::string& name, std::int32_t count)
{
    PakRecord r;
    r.isDirectory = true;
    r.name = name;
    r.fileCount = count;
    return r;
}

PakRecord fileRec(const std::string& name, std::int32_t offset, std::int32_t size)
{
    PakRecord r;
    r.name = name;
    r.offset = offset;
    r.storedSize = size;
    return r;
}

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string script(int n, std::size_t lines)
{
    std::string s;
    // Each block carries the number n × 1000 + i, so scripts with different n differ, and under
    // 1000 lines no two blocks of one script repeat. The repeated text compresses, which the
    // stored-size checks rely on.
    for (std::size_t i = 0; i < lines; ++i)
        s += "ON INIT {\r\n  SET \xA7value" + std::to_string(n * 1000 + static_cast<int>(i)) + " 1\r\n}\r\n";
    return s;
}

TEST(WriteEntryToPak, NewArchiveHasOneDirectoryRecordPerLevelAndTheEntryAtOffset4)
{
    struct Case {
        std::string entry;
        std::vector<std::string> shape;
    };
    // Every level gets its own directory record with count 0, except the deepest, which counts the
    // one file.
    const Case cases[] = {
        {"GRAPH\\obj3d\\interactive\\NPC\\x\\x.asl",
         {"D:GRAPH\\:0", "D:GRAPH\\obj3d\\:0", "D:GRAPH\\obj3d\\interactive\\:0",
          "D:GRAPH\\obj3d\\interactive\\NPC\\:0", "D:GRAPH\\obj3d\\interactive\\NPC\\x\\:1", "F:x.asl"}},
        {"SCRIPT\\a.asl", {"D:SCRIPT\\:1", "F:a.asl"}},
        // Without any directory the table keeps its shape: a root record, then the file.
        {"readme.txt", {"D::1", "F:readme.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        test::ScratchDir dir;
        // The folder "new folder" does not exist yet and must be created along with the archive.
        const fs::path archive = dir.path() / "new folder" / "mine.pak";
        const std::string content = script(1, 20);
        const PakWriteResult result = WriteEntryToPak(bytesOf(content), archive.string(), c.entry);
        EXPECT_TRUE(result.created);
        EXPECT_FALSE(result.replaced);
        EXPECT_TRUE(result.backup.empty());
        const ReadBack r = readBack(archive);
        EXPECT_EQ(shape(r.table), c.shape);
        const PakRecord& file = r.table.records.back();
        // The data start right after the four-byte table offset, so the only entry lies at 4 and
        // the table follows its bytes.
        EXPECT_EQ(file.offset, 4);
        EXPECT_EQ(file.flags, 1);
        EXPECT_EQ(file.uncompressedSize, static_cast<std::int32_t>(content.size()));
        EXPECT_EQ(r.table.tableOffset, 4 + file.storedSize);
        // Flags 1 with a stored size below the content length shows the script was stored
        // compressed.
        EXPECT_LT(file.storedSize, static_cast<std::int32_t>(content.size()));
        EXPECT_EQ(file.storedSize, result.storedSize);
        EXPECT_EQ(text(r.content.begin()->second), content);
        // A new archive gets no backup and no temporary file remains.
        EXPECT_EQ(namesIn(archive.parent_path()), std::set<std::string>{"mine.pak"});
    }
}

TEST(WriteEntryToPak, SavingTheSameScriptTwiceReplacesTheEntry)
{
    test::ScratchDir dir;
    const fs::path archive = dir.path() / "scripts.pak";
    // One entry is raw, so both stored forms are checked for being kept.
    writePakArchive(archive.string(), {test::entry("GRAPH\\obj3d\\a\\a.asl", script(1, 30)),
                                       test::entry("GRAPH\\obj3d\\npc\\npc.asl", script(2, 10)),
                                       test::rawEntry("GRAPH\\obj3d\\npc\\npc.bmp", "BM raw picture"),
                                       test::entry("GRAPH\\obj3d\\z\\z.asl", script(3, 40)),
                                       test::entry("SOUND\\s.wav", script(4, 5))});
    const ReadBack before = readBack(archive);
    // Refers into before, which outlives every use, so the reference stays valid.
    const PakRecord& old = [&]() -> const PakRecord& {
        for (const auto& rec : before.table.records)
            if (rec.name == "npc.asl")
                return rec;
        throw std::logic_error("no npc.asl");
    }();

    // Saved in another letter case: the catalogue compares paths without case.
    const std::string bigger = script(5, 200);
    PakWriteResult result = WriteEntryToPak(bytesOf(bigger), archive.string(), "graph\\OBJ3D\\NPC\\NPC.ASL");
    EXPECT_TRUE(result.replaced);
    // The backup lies beside the archive, its extension replaced by ".~pak".
    EXPECT_EQ(result.backup, (dir.path() / "scripts.~pak").string());
    EXPECT_EQ(readFile(result.backup), before.file) << "the backup holds the previous version";
    const ReadBack after = readBack(archive);
    EXPECT_EQ(shape(after.table), shape(before.table)) << "the same records, in the same order";
    EXPECT_EQ(text(after.content.at("GRAPH\\obj3d\\npc\\npc.asl")), bigger);
    // Entries before the replaced one keep their offsets, and entries after it move by the change
    // in its stored size. If it grew from 300 to 2000 stored bytes, an entry at 900 moves to 2600.
    const std::int32_t shift = result.storedSize - old.storedSize;
    for (std::size_t i = 0; i < before.table.records.size(); ++i) {
        const PakRecord& b = before.table.records[i];
        const PakRecord& a = after.table.records[i];
        if (b.isDirectory || b.name == "npc.asl")
            continue;
        SCOPED_TRACE(b.name);
        EXPECT_EQ(a.offset, b.offset < old.offset ? b.offset : b.offset + shift);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.storedSize, b.storedSize);
        EXPECT_EQ(a.uncompressedSize, b.uncompressedSize);
    }
    // All other entries, compressed or raw, keep their stored bytes exactly and are not
    // re-encoded.
    for (const auto& [path, bytes] : before.stored)
        if (path != "GRAPH\\obj3d\\npc\\npc.asl") {
            EXPECT_EQ(after.stored.at(path), bytes) << path << " keeps its stored bytes";
        }
    // No second npc.asl record was added under the new letter case.
    for (const auto& [path, n] : after.records)
        EXPECT_EQ(n, 1) << path;

    // The second save replaces the backup with the first save's archive.
    const std::string smaller = "ON INIT {\r\n}\r\n";
    result = WriteEntryToPak(bytesOf(smaller), archive.string(), "GRAPH\\obj3d\\npc\\npc.asl");
    // The backup now holds the archive as the first save left it.
    EXPECT_EQ(readFile(result.backup), after.file);
    const ReadBack third = readBack(archive);
    EXPECT_EQ(text(third.content.at("GRAPH\\obj3d\\npc\\npc.asl")), smaller);
    // Across both saves only npc.asl changed, so the table moves by the difference between its
    // first stored size and its latest one.
    EXPECT_EQ(third.table.tableOffset, before.table.tableOffset - old.storedSize + result.storedSize);
    // Only one backup exists; the second save overwrote it.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"scripts.pak", "scripts.~pak"}));
}

// Where a new entry lands in an existing table: a fixed archive, one entry path per case, and the
// whole resulting table (with offsets).
// A folder holding two records of one name (in any letter case): the last one is replaced, the
// first keeps its bytes, and no record is added.
TEST(WriteEntryToPak, OfTwoRecordsOfOneNameTheLastIsReplaced)
{
    test::ScratchDir dir;
    const fs::path archive = dir.path() / "dup.pak";
    // x.txt holds "AAAA" at 4, X.TXT "BBBB" at 8 and y.txt "CC" at 12; the table starts at 14.
    const std::vector<std::uint8_t> bytes = rawArchive(
        bytesOf("AAAABBBBCC"), {dirRec("D\\", 3), fileRec("x.txt", 4, 4), fileRec("X.TXT", 8, 4), fileRec("y.txt", 12, 2)});
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Compared without case, the path matches both x.txt and X.TXT, and only the later record
    // takes the new bytes.
    const PakWriteResult result = WriteEntryToPak(bytesOf("new"), archive.string(), "D\\x.txt");
    EXPECT_TRUE(result.replaced);
    const ReadBack r = readBack(archive);
    // The directory count stays 3, since a replacement adds no record.
    EXPECT_EQ(shape(r.table), (std::vector<std::string>{"D:D\\:3", "F:x.txt", "F:X.TXT", "F:y.txt"}));
    EXPECT_EQ(text(r.stored.at("D\\x.txt")), "AAAA");
    EXPECT_EQ(text(r.content.at("D\\X.TXT")), "new");
    EXPECT_EQ(text(r.stored.at("D\\y.txt")), "CC");
}

TEST(WriteEntryToPak, NewEntriesGoIntoTheTargetDirectoryOrUnderTheDeepestAncestor)
{
    // Data (stored as is): GRAPH\ g.txt "GG" @4, GRAPH\OBJ3D\ o.txt "OOO" @6, EMPTY\ (no files),
    // GRAPH\OBJ\ (stored without trailing '\') p.txt "P" @9, SOUND\ s.txt "SSSS" @10; T = 14.
    const std::vector<std::uint8_t> data = bytesOf("GGOOOPSSSS");
    const std::vector<PakRecord> records = {dirRec("GRAPH\\", 1),      fileRec("g.txt", 4, 2),
                                            dirRec("GRAPH\\OBJ3D\\", 1), fileRec("o.txt", 6, 3),
                                            dirRec("EMPTY\\", 0),        dirRec("GRAPH\\OBJ", 1),
                                            fileRec("p.txt", 9, 1),      dirRec("SOUND\\", 1),
                                            fileRec("s.txt", 10, 4)};
    struct Case {
        std::string entry;
        std::vector<std::string> shape; // "F:new@N" is the new entry (N = its offset)
    };
    // An offset written S+N stands for N plus the new entry's stored size, filled in below once
    // that size is known.
    const Case cases[] = {
        // Target directory with files: first file of that directory, before its old first file.
        {"graph\\obj3d\\new",
         {"D:GRAPH\\:1", "F:g.txt@4", "D:GRAPH\\OBJ3D\\:2", "F:new@6", "F:o.txt@S+6", "D:EMPTY\\:0", "D:GRAPH\\OBJ:1",
          "F:p.txt@S+9", "D:SOUND\\:1", "F:s.txt@S+10"}},
        // Target directory without files: before the next file record's bytes.
        {"EMPTY\\new",
         {"D:GRAPH\\:1", "F:g.txt@4", "D:GRAPH\\OBJ3D\\:1", "F:o.txt@6", "D:EMPTY\\:1", "F:new@9", "D:GRAPH\\OBJ:1",
          "F:p.txt@S+9", "D:SOUND\\:1", "F:s.txt@S+10"}},
        // Missing levels under the deepest ancestor, after that ancestor's own files; the bytes go
        // before those of the first file record after the ancestor.
        {"GRAPH\\OBJ3D\\interactive\\npc\\new",
         {"D:GRAPH\\:1", "F:g.txt@4", "D:GRAPH\\OBJ3D\\:1", "F:o.txt@S+6", "D:GRAPH\\OBJ3D\\interactive\\:0",
          "D:GRAPH\\OBJ3D\\interactive\\npc\\:1", "F:new@6", "D:EMPTY\\:0", "D:GRAPH\\OBJ:1", "F:p.txt@S+9",
          "D:SOUND\\:1", "F:s.txt@S+10"}},
        // A directory stored without its trailing '\' is a whole component: GRAPH\OBJ is the
        // target of GRAPH\OBJ\, never an ancestor of GRAPH\OBJ3D2\.
        {"GRAPH\\OBJ\\new",
         {"D:GRAPH\\:1", "F:g.txt@4", "D:GRAPH\\OBJ3D\\:1", "F:o.txt@6", "D:EMPTY\\:0", "D:GRAPH\\OBJ:2", "F:new@9",
          "F:p.txt@S+9", "D:SOUND\\:1", "F:s.txt@S+10"}},
        {"GRAPH\\OBJ3D2\\new",
         {"D:GRAPH\\:1", "F:g.txt@S+4", "D:GRAPH\\OBJ3D2\\:1", "F:new@4", "D:GRAPH\\OBJ3D\\:1", "F:o.txt@S+6",
          "D:EMPTY\\:0", "D:GRAPH\\OBJ:1", "F:p.txt@S+9", "D:SOUND\\:1", "F:s.txt@S+10"}},
        // No ancestor at all: new levels at the end, bytes before the table.
        {"LEVELS\\l1\\new",
         {"D:GRAPH\\:1", "F:g.txt@4", "D:GRAPH\\OBJ3D\\:1", "F:o.txt@6", "D:EMPTY\\:0", "D:GRAPH\\OBJ:1", "F:p.txt@9",
          "D:SOUND\\:1", "F:s.txt@10", "D:LEVELS\\:0", "D:LEVELS\\l1\\:1", "F:new@14"}},
        // A root entry in an archive without a root record: one root record with count 1.
        {"new",
         {"D:GRAPH\\:1", "F:g.txt@4", "D:GRAPH\\OBJ3D\\:1", "F:o.txt@6", "D:EMPTY\\:0", "D:GRAPH\\OBJ:1", "F:p.txt@9",
          "D:SOUND\\:1", "F:s.txt@10", "D::1", "F:new@14"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        test::ScratchDir dir;
        const fs::path archive = dir.path() / "a.pak";
        std::ofstream(archive, std::ios::binary).write(
            reinterpret_cast<const char*>(rawArchive(data, records).data()),
            static_cast<std::streamsize>(rawArchive(data, records).size()));
        const PakWriteResult result = WriteEntryToPak(bytesOf("new content"), archive.string(), c.entry);
        std::vector<std::string> expected;
        for (std::string s : c.shape) {
            const auto plus = s.find("@S+");
            // With a stored size of 9, "F:o.txt@S+6" becomes "F:o.txt@15": every file whose bytes
            // lie after the new entry moves by its size.
            if (plus != std::string::npos)
                s = s.substr(0, plus + 1) + std::to_string(result.storedSize + std::stoi(s.substr(plus + 3)));
            expected.push_back(s);
        }
        const ReadBack r = readBack(archive);
        EXPECT_EQ(shape(r.table, true), expected);
        for (const auto& [path, bytes] : r.content) {
            // The file name after the last backslash; names in this archive are unique, so it
            // selects the expected content.
            const std::string name = path.substr(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1);
            const std::map<std::string, std::string> want = {
                {"g.txt", "GG"}, {"o.txt", "OOO"}, {"p.txt", "P"}, {"s.txt", "SSSS"}, {"new", "new content"}};
            EXPECT_EQ(text(bytes), want.at(name)) << path;
        }
    }
}

TEST(WriteEntryToPak, OddButValidTablesStayReadable)
{
    test::ScratchDir dir;
    // A directory whose count has its top bit set holds no files; adding one must make it 1.
    {
        const fs::path archive = dir.path() / "negative.pak";
        const auto bytes = rawArchive(bytesOf("AB"), {dirRec("X\\", std::int32_t(0x80000000u)), dirRec("Y\\", 1),
                                                      fileRec("y.txt", 4, 2)});
        std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
        WriteEntryToPak(bytesOf("in x"), archive.string(), "X\\x.txt");
        const ReadBack r = readBack(archive);
        EXPECT_EQ(shape(r.table), (std::vector<std::string>{"D:X\\:1", "F:x.txt", "D:Y\\:1", "F:y.txt"}));
        EXPECT_EQ(text(r.content.at("X\\x.txt")), "in x");
        EXPECT_EQ(text(r.content.at("Y\\y.txt")), "AB");
    }
    // Empty entries share their offset with the next entry; replacing that neighbour (a walk
    // that looks up each next entry by its offset would never advance past them) keeps the area
    // gap-free, and a second rewrite accepts the result.
    {
        const fs::path archive = dir.path() / "empty.pak";
        // a is at 4 with 4 bytes, e1 has no bytes at 8, b also starts at 8, and e2 has no bytes at
        // 12, the table offset.
        const auto bytes = rawArchive(bytesOf("AAAABBBB"), {dirRec("D\\", 4), fileRec("a", 4, 4), fileRec("e1", 8, 0),
                                                            fileRec("b", 8, 4), fileRec("e2", 12, 0)});
        std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
        // The 3000-byte replacement grows b, so e2 must move with it; the second write must then
        // accept the first write's result.
        WriteEntryToPak(bytesOf(std::string(3000, 'b')), archive.string(), "D\\b");
        WriteEntryToPak(bytesOf("a2"), archive.string(), "D\\a");
        const ReadBack r = readBack(archive);
        EXPECT_EQ(text(r.content.at("D\\a")), "a2");
        EXPECT_EQ(text(r.content.at("D\\b")), std::string(3000, 'b'));
        EXPECT_TRUE(r.content.at("D\\e1").empty());
        EXPECT_TRUE(r.content.at("D\\e2").empty());
    }
    // A ".DOC" record is kept in the table (the catalogue skips it, the writer does not drop it).
    {
        const fs::path archive = dir.path() / "doc.pak";
        writePakArchive(archive.string(), {test::rawEntry("A\\notes.doc", "notes")});
        WriteEntryToPak(bytesOf("x"), archive.string(), "A\\x.asl");
        EXPECT_EQ(text(readBack(archive).content.at("A\\notes.doc")), "notes");
    }
}

TEST(WriteEntryToPak, RefusesDamagedArchivesAndLeavesThemUntouched)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // The header's table offset becomes 1000, far past the file's end.
    std::vector<std::uint8_t> farTable = rawArchive(bytesOf("AB"), {dirRec("D\\", 1), fileRec("a", 4, 2)});
    storeLe32(farTable, 0, 1000);
    // The directory claims two files but only one record follows.
    std::vector<std::uint8_t> cutTable = rawArchive(bytesOf("AB"), {dirRec("D\\", 2), fileRec("a", 4, 2)});
    // In "gap", a takes bytes 4 and 5 and b takes 8 and 9, so 6 and 7 belong to no entry. In
    // "overlap", a takes 4 to 6 while b starts at 6. An offset of 2 lies inside the four-byte
    // header, and 4 + 9 runs past the table at 6.
    const Case cases[] = {
        {"gap", rawArchive(bytesOf("AAxxBB"), {dirRec("D\\", 2), fileRec("a", 4, 2), fileRec("b", 8, 2)}), "gap"},
        {"gap before the table", rawArchive(bytesOf("AAxx"), {dirRec("D\\", 1), fileRec("a", 4, 2)}), "gap"},
        {"overlap", rawArchive(bytesOf("AAAA"), {dirRec("D\\", 2), fileRec("a", 4, 3), fileRec("b", 6, 2)}), "overlap"},
        {"same bytes twice", rawArchive(bytesOf("AA"), {dirRec("D\\", 2), fileRec("a", 4, 2), fileRec("b", 4, 2)}),
         "overlap"},
        {"entry inside the header", rawArchive(bytesOf("AA"), {dirRec("D\\", 1), fileRec("a", 2, 4)}), "outside"},
        {"entry in the table", rawArchive(bytesOf("AA"), {dirRec("D\\", 1), fileRec("a", 4, 9)}), "outside"},
        {"negative size", rawArchive(bytesOf("AA"), {dirRec("D\\", 2), fileRec("a", 4, 2), fileRec("b", 6, -1)}),
         "negative"},
        {"table offset past the end", farTable, "past the end"},
        {"table count past the records", cutTable, "damaged directory table"},
        {"too short", {1, 2, 3}, "not an archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        const fs::path archive = dir.path() / "bad.pak";
        std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                        static_cast<std::streamsize>(c.bytes.size()));
        try {
            WriteEntryToPak(bytesOf("content"), archive.string(), "D\\new.asl");
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            const std::string message = e.what();
            // The message names the archive path as well as the fault.
            EXPECT_NE(message.find(archive.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        // After every refusal the file is byte for byte unchanged, and neither a backup nor a
        // temporary file appears.
        EXPECT_EQ(readFile(archive), c.bytes);
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bad.pak"});
    }
}

TEST(WriteEntryToPak, RefusesUnusableEntryPathsAndTargets)
{
    test::ScratchDir dir;
    const fs::path archive = dir.path() / "a.pak";
    writePakArchive(archive.string(), {test::entry("D\\a.txt", "a")});
    const auto original = readFile(archive);
    // Refused in turn: an empty path, a directory with no file name, leading, doubled or dot
    // components, a drive letter or colon, a control character, a forward slash and an embedded
    // zero byte.
    const std::vector<std::string> entries = {"", "D\\", "\\D\\x", "D\\\\x", "..\\x", "D\\..\\x", "D\\.", "C:\\x", "D\\a:b",
                                    "D\\tab\there", "D/x", std::string("D\\nul\0x", 7)};
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry);
        EXPECT_THROW(WriteEntryToPak(bytesOf("x"), archive.string(), entry), ArchiveError);
        // The same paths are refused when the archive would be new, and no file is created for
        // them.
        EXPECT_THROW(WriteEntryToPak(bytesOf("x"), (dir.path() / "new.pak").string(), entry), ArchiveError);
    }
    EXPECT_EQ(readFile(archive), original);
    fs::create_directories(dir.path() / "folder.pak");
    // A directory standing where the archive should be is refused.
    EXPECT_THROW(WriteEntryToPak(bytesOf("x"), (dir.path() / "folder.pak").string(), "D\\x"), ArchiveError);
    // Writing into a backup would make the archive its own backup.
    EXPECT_THROW(WriteEntryToPak(bytesOf("x"), (dir.path() / "a.~pak").string(), "D\\x"), ArchiveError);
    // No refusal created new.pak or a backup a.~pak.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"a.pak", "folder.pak"}));
}

TEST(WriteEntryToPak, ReadOnlyArchiveAndBackupAreRewritten)
{
    test::ScratchDir dir;
    const fs::path archive = dir.path() / "ro.pak";
    writePakArchive(archive.string(), {test::entry("D\\a.txt", "a")});
    // This write creates ro.~pak, so both files exist before they are made read-only.
    WriteEntryToPak(bytesOf("b"), archive.string(), "D\\b.txt");
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(archive, readOnly);
    fs::permissions(dir.path() / "ro.~pak", readOnly);
    const auto previous = readFile(archive);
    // Read-only permission on the archive or its backup does not stop the rewrite.
    WriteEntryToPak(bytesOf("c"), archive.string(), "D\\c.txt");
    EXPECT_EQ(readFile(dir.path() / "ro.~pak"), previous);
    EXPECT_EQ(text(readBack(archive).content.at("D\\c.txt")), "c");
}

// A rewrite keeps what the user set on the archive: its permissions, and a symbolic link that
// leads to it (the archive it points at is rewritten, the backup lies beside that one).
TEST(WriteEntryToPak, KeepsPermissionsAndSymbolicLinks)
{
    // Each mode, read-only ones included, must be the archive's mode again after the rewrite.
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                            fs::perms::owner_all | fs::perms::group_read}) {
        SCOPED_TRACE(static_cast<int>(mode));
        test::ScratchDir dir;
        const fs::path archive = dir.path() / "m.pak";
        writePakArchive(archive.string(), {test::entry("D\\a.txt", "a")});
        fs::permissions(archive, mode);
        WriteEntryToPak(bytesOf("b"), archive.string(), "D\\b.txt");
        EXPECT_EQ(fs::status(archive).permissions(), mode);
        EXPECT_EQ(text(readBack(archive).content.at("D\\b.txt")), "b");
    }

    test::ScratchDir dir;
    const fs::path store = dir.path() / "store";
    fs::create_directories(store);
    const fs::path real = store / "real.pak";
    writePakArchive(real.string(), {test::entry("D\\a.txt", "a")});
    const auto original = readFile(real);
    fs::create_directories(dir.path() / "game");
    const fs::path link = dir.path() / "game" / "data.pak";
    // A relative link from game/ to store/real.pak.
    fs::create_symlink("../store/real.pak", link);
    WriteEntryToPak(bytesOf("b"), link.string(), "D\\b.txt");
    EXPECT_TRUE(fs::is_symlink(link));
    // The link keeps its own target text and is not replaced by a regular file.
    EXPECT_EQ(fs::read_symlink(link), fs::path("../store/real.pak"));
    EXPECT_EQ(text(readBack(real).content.at("D\\b.txt")), "b");
    EXPECT_EQ(readFile(store / "real.~pak"), original);
    // No backup or temporary file lands beside the link.
    EXPECT_EQ(namesIn(dir.path() / "game"), std::set<std::string>{"data.pak"});

    // A link to a missing archive creates the archive where the link points.
    const fs::path dangling = dir.path() / "game" / "new.pak";
    fs::create_symlink("../store/new.pak", dangling);
    WriteEntryToPak(bytesOf("c"), dangling.string(), "D\\c.txt");
    EXPECT_TRUE(fs::is_symlink(dangling));
    // The new archive appears at the link's target, and the link itself survives.
    EXPECT_EQ(text(readBack(store / "new.pak").content.at("D\\c.txt")), "c");
}

// Fails the n-th file operation (counting from 1) and records what each operation was.
class FailingFiles : public ArchiveFiles {
public:
    explicit FailingFiles(int failAt) : failAt_(failAt) {}
    // Each operation's name in call order, including the one that threw.
    std::vector<std::string> steps;

    // Each override records its step before forwarding, so a failing step throws before the real
    // operation runs, copy's half-written case aside.
    NativeFile createTemporary(const std::string& target, unsigned mode) override
    {
        step("create");
        return ArchiveFiles::createTemporary(target, mode);
    }
    void publish(NativeFile& f, const std::string& target) override
    {
        step("publish");
        ArchiveFiles::publish(f, target);
    }
    void writeAt(NativeFile& f, std::uint64_t offset, std::span<const std::uint8_t> bytes) override
    {
        step("write");
        ArchiveFiles::writeAt(f, offset, bytes);
    }
    void copy(const NativeFile& from, std::uint64_t fromOffset, std::uint64_t length, NativeFile& to,
              std::uint64_t toOffset) override
    {
        // A copy that fails half-way: some bytes are already written.
        if (static_cast<int>(steps.size()) + 1 == failAt_ && length > 1)
            ArchiveFiles::copy(from, fromOffset, length / 2, to, toOffset);
        step("copy");
        ArchiveFiles::copy(from, fromOffset, length, to, toOffset);
    }
    void sync(NativeFile& f) override
    {
        step("sync");
        ArchiveFiles::sync(f);
    }
    void close(NativeFile& f) override
    {
        step("close");
        ArchiveFiles::close(f);
    }
    void link(const std::string& existing, const std::string& newName) override
    {
        step("link");
        ArchiveFiles::link(existing, newName);
    }
    void rename(const std::string& from, const std::string& to) override
    {
        step("rename");
        ArchiveFiles::rename(from, to);
    }

private:
    // Counting starts at 1: with failAt_ n, the n-th call throws, after its name is recorded.
    void step(const char* what)
    {
        steps.push_back(what);
        if (static_cast<int>(steps.size()) == failAt_)
            throw ArchiveError(std::string("injected failure at ") + what);
    }
    int failAt_;
};

TEST(WriteEntryToPak, AFailureAtAnyFileStepLeavesTheArchiveIntact)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing archive" : "new archive");
        test::ScratchDir dir;
        const fs::path archive = dir.path() / "a.pak";
        const fs::path backup = dir.path() / "a.~pak";
        std::vector<std::uint8_t> original;
        if (existing) {
            writePakArchive(archive.string(), {test::entry("D\\a.asl", script(1, 50)),
                                               test::entry("D\\b.asl", script(2, 50)),
                                               test::entry("E\\c.asl", script(3, 50))});
            original = readFile(archive);
            // A backup with its own text shows whether a failed pass replaced it.
            std::ofstream(backup, std::ios::binary) << "previous backup";
        }
        const std::set<std::string> namesBefore = namesIn(dir.path());
        std::set<std::string> failedKinds;
        int failAt = 1;
        // Each pass fails one step later than the one before, until a pass reaches no failing step
        // and succeeds.
        for (;; ++failAt) {
            SCOPED_TRACE(failAt);
            FailingFiles files(failAt);
            try {
                // Replaces D\b.asl when the archive exists and creates the archive otherwise.
                WriteEntryToPak(bytesOf(script(9, 80)), archive.string(), "D\\b.asl", files, nullptr);
                // A successful pass ran failAt − 1 steps, so every earlier pass failed at an
                // operation the write really performs.
                EXPECT_EQ(static_cast<int>(files.steps.size()), failAt - 1) << "succeeded after every step ran";
                break;
            } catch (const ArchiveError& e) {
                // The error came from the injected step and not from anywhere else.
                ASSERT_EQ(static_cast<int>(files.steps.size()), failAt);
                failedKinds.insert(files.steps.back());
                const std::string message = e.what();
                EXPECT_NE(message.find(archive.string()), std::string::npos) << message;
                EXPECT_NE(message.find("injected failure"), std::string::npos) << message;
            }
            if (existing) {
                EXPECT_EQ(readFile(archive), original);
                // The backup is the previous one, or already the archive being replaced.
                const std::string b = text(readFile(backup));
                EXPECT_TRUE(b == "previous backup" || b == text(original));
            } else {
                EXPECT_FALSE(fs::exists(archive));
            }
            // namesIn skips empty lock files, so this looks for leftover temporary files only.
            EXPECT_EQ(namesIn(dir.path()), namesBefore) << "no temporary file is left behind";
        }
        // A new archive needs no copy, link or rename, so only four kinds can fail. close is in
        // neither set, so no pass may call close through these files.
        const std::set<std::string> expectedKinds =
            existing ? std::set<std::string>{"create", "write", "copy", "sync", "link", "rename", "publish"}
                     : std::set<std::string>{"create", "write", "sync", "publish"};
        EXPECT_EQ(failedKinds, expectedKinds);
        EXPECT_EQ(text(readBack(archive).content.at("D\\b.asl")), script(9, 80));
        if (existing) {
            EXPECT_EQ(readFile(backup), original);
        }
        // For a new archive both elements are "a.pak", which the set holds once.
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"a.pak", existing ? "a.~pak" : "a.pak"}));
    }
}

// Many random writes (new and replaced entries, shallow and deep, empty to large) into a few
// archives; after each one every archive reads back gap-free with every entry as the model says.
TEST(WriteEntryToPak, RandomWritesKeepEveryOtherEntry)
{
    // A fixed seed makes every run replay the same 150 writes.
    std::mt19937 random(20240611);
    // Letter-case variants such as GRAPH and graph make some new paths hit existing entries
    // written in another case.
    const std::vector<std::string> components = {"GRAPH", "graph", "Obj3D", "NPC", "x", "levels", "L1", "SOUND"};
    const std::vector<std::string> names = {"a.asl", "A.ASL", "b.asl", "door.bmp", "n.ftl", "s.wav"};
    auto pick = [&](const auto& list) { return list[random() % list.size()]; };
    auto randomContent = [&] {
        // One content in four is under 20 bytes and the rest under 6000. Noisy contents are random
        // bytes; the others repeat the 12-character script line.
        const std::size_t size = random() % 4 == 0 ? random() % 20 : random() % 6000;
        std::string s;
        const bool noisy = random() % 2 == 0;
        for (std::size_t i = 0; i < size; ++i)
            s.push_back(noisy ? static_cast<char>(random()) : "ON INIT {}\r\n"[i % 12]);
        return s;
    };

    test::ScratchDir dir;
    const std::vector<fs::path> archives = {dir.path() / "one.pak", dir.path() / "two.pak", dir.path() / "three.pak"};
    std::vector<std::map<std::string, std::string>> model(archives.size()); // upper-cased path -> content
    for (int round = 0; round < 150; ++round) {
        const std::size_t which = random() % archives.size();
        std::string path;
        // Zero to four directory levels, so root entries occur too.
        for (std::size_t depth = random() % 5; depth > 0; --depth)
            path += pick(components) + "\\";
        path += pick(names);
        const std::string content = randomContent();
        SCOPED_TRACE(std::to_string(round) + ": " + archives[which].filename().string() + " " + path);

        std::map<std::string, std::vector<std::uint8_t>> storedBefore;
        if (fs::exists(archives[which]))
            storedBefore = readBack(archives[which]).stored;
        const PakWriteResult result = WriteEntryToPak(bytesOf(content), archives[which].string(), path);
        // A write replaces an entry exactly when the model already holds the path in any letter
        // case.
        EXPECT_EQ(result.replaced, model[which].count(asciiUpper(path)) == 1);
        model[which][asciiUpper(path)] = content;

        const ReadBack r = readBack(archives[which]);
        // One record per model path: no duplicate and no lost entry.
        ASSERT_EQ(r.records.size(), model[which].size());
        for (const auto& [upper, n] : r.records)
            EXPECT_EQ(n, 1) << upper;
        for (const auto& [stored, bytes] : r.content)
            EXPECT_EQ(text(bytes), model[which].at(asciiUpper(stored))) << stored;
        // Every other entry keeps its stored bytes through the write.
        for (const auto& [stored, bytes] : storedBefore)
            if (asciiUpper(stored) != asciiUpper(path)) {
                EXPECT_EQ(r.stored.at(stored), bytes) << stored << " keeps its stored bytes";
            }
        // Stops at the first failing round so the trace names it.
        if (HasFailure())
            return;
    }
}

TEST(WriteEntryToPak, TheCatalogueSeesTheNewEntryAfterReloadPak)
{
    test::ScratchDir game;
    const fs::path archive = game.path() / "data.pak";
    writePakArchive(archive.string(), {test::entry("GRAPH\\obj3d\\npc\\npc.asl", "old"),
                                       test::entry("GRAPH\\obj3d\\door\\door.asl", "door")});
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.LoadCatalogue(game.dir(), {}, nullptr).empty());
    test::RecordingProgress progress;
    WriteEntryToPak(bytesOf("new npc"), archive.string(), "GRAPH\\obj3d\\npc\\npc.asl", &progress);
    WriteEntryToPak(bytesOf("chest"), archive.string(), "GRAPH\\obj3d\\chest\\chest.asl", &progress);
    // Progress was reported, and the final position equals the final maximum.
    ASSERT_FALSE(progress.maximums.empty());
    EXPECT_EQ(progress.positions.back(), progress.maximums.back());
    // Reloading one archive picks up the replaced, the untouched and the added entry.
    catalogue.ReloadPak(archive.string(), nullptr);
    EXPECT_EQ(text(ReadEntryData(catalogue, catalogue.FindNodeByPath("GRAPH\\obj3d\\npc\\npc.asl"))), "new npc");
    EXPECT_EQ(text(ReadEntryData(catalogue, catalogue.FindNodeByPath("GRAPH\\obj3d\\door\\door.asl"))), "door");
    EXPECT_EQ(text(ReadEntryData(catalogue, catalogue.FindNodeByPath("GRAPH\\obj3d\\chest\\chest.asl"))), "chest");
}

TEST(WriteEntryToPak, BackupName)
{
    // The last extension of the file name, in any letter case, becomes ".~pak". A name without one
    // gets ".~pak" appended, and a dot in a directory name is not taken as an extension.
    const std::pair<std::string, std::string> cases[] = {{"/g/data.pak", "/g/data.~pak"},
                                                         {"/g/DATA.PAK", "/g/DATA.~pak"},
                                                         {"/g/noext", "/g/noext.~pak"},
                                                         {"/g.d/x.y.pak", "/g.d/x.y.~pak"}};
    for (const auto& [archive, backup] : cases)
        EXPECT_EQ(pakBackupName(archive), backup);
}

} // namespace
} // namespace dodari
