// Reading entries: loose files first, the content test, pre-sizing, damaged and short archives,
// extraction to a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_error.h"
#include "archive/catalogue.h"
#include "archive/entry_byte_reader.h"
#include "archive/entry_reader.h"
#include "archive_test_support.h"

namespace dodari {
namespace {

using test::bytesOf;
using test::HandFile;

// Fixture holding a scratch game folder and one catalogue; each test writes a hand-built archive
// into the folder and reads its entries back through the free functions under test.
class EntryReaderTest : public ::testing::Test {
protected:
    // Writes the archive as e.pak, loads the catalogue from the whole game folder and returns the
    // node at path. A load failure is only reported by EXPECT, so the test goes on. Calling load
    // again overwrites e.pak and reloads the same catalogue.
    const TreeNode* load(const std::vector<HandFile>& files, const std::string& path)
    {
        // The full path is kept because later checks search error messages for it and pass it to
        // resize_file and remove.
        archive = game.writeFile("e.pak", test::handArchive(files));
        const auto failures = catalogue.LoadCatalogue(game.dir(), {}, nullptr);
        EXPECT_TRUE(failures.empty());
        return catalogue.FindTreeNode(path);
    }

    test::ScratchDir game;
    Catalogue catalogue;
    std::string archive;
};

// The decision to decompress comes from the first stored bytes, not from the flags field.
// ReadEntryData must give the expected bytes, while ReadEntryStored must always give the bytes
// exactly as stored.
TEST_F(EntryReaderTest, ContentDecidesDecompressionNotFlags)
{
    const std::string text = "ON INIT {\r\n ACCEPT\r\n}\r\n";
    const auto packed = test::implode(text);
    const auto packed1024 = test::implode(text, 1024);
    // asciiMode changes only the first byte of a valid imploded stream and code7 only the second,
    // so each differs in one header byte and must come back raw.
    std::vector<std::uint8_t> asciiMode = packed;
    asciiMode[0] = 1;
    std::vector<std::uint8_t> code7 = packed;
    code7[1] = 7;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stored;
        std::int32_t flags;
        std::vector<std::uint8_t> expected;
    };
    // The first two rows show that flags 0 does not stop decompression and that a second byte of 4
    // is also accepted. The third row shows that flags 1 does not force it. Streams too short to
    // hold the two header bytes (one byte, empty) come back as stored.
    const std::vector<Case> cases = {
        {"0x00 0x06 with flags 0 is decompressed", packed, 0, bytesOf(text)},
        {"0x00 0x04 is decompressed", packed1024, 1, bytesOf(text)},
        {"0x01 0x06 with flags 1 is raw", asciiMode, 1, asciiMode},
        {"0x00 0x07 is raw", code7, 1, code7},
        {"one byte is raw", {0}, 1, {0}},
        {"empty is raw", {}, 1, {}},
    };
    std::vector<HandFile> files;
    // Each case becomes its own entry T\e0, T\e1, … in a single archive, all with 0 in the last
    // HandFile field.
    for (std::size_t i = 0; i < cases.size(); ++i)
        files.push_back({"T\\", "e" + std::to_string(i), cases[i].stored, cases[i].flags, 0});
    // Only the folder "T" is looked up here; the entries are found one by one in the loop below.
    load(files, "T");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const TreeNode* node = catalogue.FindTreeNode("T\\e" + std::to_string(i));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(ReadEntryData(catalogue, node), cases[i].expected);
        EXPECT_EQ(ReadEntryStored(catalogue, node), cases[i].stored);
    }
}

// With 6 in the last HandFile field and only "abc" decompressed, the output is sized to 6 up
// front, and the three bytes the decompressor never writes stay zero.
TEST_F(EntryReaderTest, PresizedOutputKeepsItsTrailingZeros)
{
    const auto packed = test::implode("abc");
    const TreeNode* node = load({{"T\\", "p.txt", packed, 1, 6}}, "T\\p.txt");
    EXPECT_EQ(ReadEntryData(catalogue, node), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 0}));
}

// A size of 0x7FFFFFFF for a three-byte text is refused as impossible rather than allocated, and
// the message names the archive e.pak.
TEST_F(EntryReaderTest, ImpossibleUncompressedSizeIsDamage)
{
    const auto packed = test::implode("abc");
    const TreeNode* node = load({{"T\\", "p.txt", packed, 1, 0x7FFFFFFF}}, "T\\p.txt");
    try {
        ReadEntryData(catalogue, node);
        FAIL();
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("e.pak"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("impossible"), std::string::npos);
    }
}

// There are two kinds of damage: a real imploded stream cut in half before its end code, and a
// stream that starts with the bytes 0 and 6 (which the first test shows start decompression)
// followed by 0xFF bytes. Each read must throw naming both the archive path and the entry path,
// and saying damaged or truncated.
TEST_F(EntryReaderTest, DamagedCompressedDataRaisesNamingTheEntry)
{
    auto packed = test::implode(std::string(2000, 'q') + "tail of the text that was imploded");
    packed.resize(packed.size() / 2); // cut before the end code
    std::vector<std::uint8_t> garbage = {0, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    load({{"T\\", "cut.asl", packed, 1, 0}, {"T\\", "bad.asl", garbage, 1, 0}}, "T");
    for (const char* path : {"T\\cut.asl", "T\\bad.asl"}) {
        SCOPED_TRACE(path);
        try {
            ReadEntryData(catalogue, catalogue.FindTreeNode(path));
            FAIL();
        } catch (const ArchiveError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(archive), std::string::npos) << what;
            EXPECT_NE(what.find(path), std::string::npos) << what;
            EXPECT_TRUE(what.find("damaged") != std::string::npos || what.find("truncated") != std::string::npos)
                << what;
        }
    }
}

// Cutting the archive to 8 bytes leaves the node's offsets past the end, so the read must say the
// archive changed on disk and name its path. Removing the archive entirely must also throw
// ArchiveError.
TEST_F(EntryReaderTest, ShortOrMissingArchiveRaisesNamingIt)
{
    const TreeNode* node = load({{"T\\", "a.txt", bytesOf("0123456789")}}, "T\\a.txt");
    // Same node, archive cut after the catalogue was built: the archive is no longer the one
    // the offsets belong to.
    std::filesystem::resize_file(archive, 8);
    try {
        ReadEntryData(catalogue, node);
        FAIL();
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find(archive), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("changed on disk since it was loaded"), std::string::npos) << e.what();
    }
    std::filesystem::remove(archive);
    EXPECT_THROW(ReadEntryData(catalogue, node), ArchiveError);
}

// Once a loose file exists at the entry's path, in any letter case and with '/' separators, it is
// read instead of the archive entry, without reloading the catalogue. An imploded loose file is
// decompressed by ReadEntryData, while ReadEntryStored gives its bytes as they are on disk.
TEST_F(EntryReaderTest, LooseFileWinsInAnyLetterCase)
{
    const TreeNode* node = load({{"GRAPH\\obj3d\\", "door.bmp", bytesOf("archive bytes")}}, "GRAPH\\obj3d\\door.bmp");
    EXPECT_EQ(ReadEntryData(catalogue, node), bytesOf("archive bytes"));
    game.writeFile("Graph/OBJ3D/Door.Bmp", "loose bytes");
    EXPECT_EQ(ReadEntryData(catalogue, node), bytesOf("loose bytes"));
    EXPECT_FALSE(looseFileFor(catalogue, node).empty());
    // An imploded loose file is decompressed too.
    game.writeFile("Graph/OBJ3D/Door.Bmp", test::implode("was imploded"));
    EXPECT_EQ(ReadEntryData(catalogue, node), bytesOf("was imploded"));
    EXPECT_EQ(ReadEntryStored(catalogue, node), test::implode("was imploded"));
}

// A null node and a directory node both read as empty vectors, without throwing.
TEST_F(EntryReaderTest, DirectoriesAndNullGiveNothing)
{
    load({{"T\\", "a.txt", bytesOf("a")}}, "T");
    EXPECT_TRUE(ReadEntryData(catalogue, nullptr).empty());
    EXPECT_TRUE(ReadEntryData(catalogue, catalogue.FindTreeNode("T")).empty());
    EXPECT_TRUE(ReadEntryStored(catalogue, catalogue.FindTreeNode("T")).empty());
}

TEST_F(EntryReaderTest, VanishedUserFileIsNamed)
{
    load({{"T\\", "a.txt", bytesOf("a")}}, "T");
    game.writeFile("USER/u.txt", "u");
    // The failures of this second load are not checked.
    catalogue.LoadCatalogue(game.dir(), {}, nullptr);
    const TreeNode* node = catalogue.FindTreeNode("USER\\u.txt");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ReadEntryData(catalogue, node), bytesOf("u"));
    std::filesystem::remove(game.path() / "USER/u.txt");
    try {
        ReadEntryData(catalogue, node);
        FAIL();
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("USER\\u.txt"), std::string::npos);
    }
}

// The .LLF entry is written as stored (still imploded), while level.llf.txt, whose name only
// contains "llf", is written decompressed. The missing parent folders a/b are created.
TEST_F(EntryReaderTest, ExtractWritesLightingStoredAndOthersDecompressed)
{
    const auto packed = test::implode("lighting");
    const auto packedText = test::implode("text");
    load({{"L\\", "level.LLF", packed, 1, 8}, {"L\\", "level.llf.txt", packedText, 1, 4}}, "L");
    test::ScratchDir out;
    const std::string llf = (out.path() / "a/b/level.LLF").string();
    ExtractEntryToFile(llf, catalogue, catalogue.FindTreeNode("L\\level.LLF"));
    EXPECT_EQ(test::readFile(llf), packed);
    const std::string txt = (out.path() / "level.llf.txt").string();
    ExtractEntryToFile(txt, catalogue, catalogue.FindTreeNode("L\\level.llf.txt"));
    EXPECT_EQ(test::readFile(txt), bytesOf("text"));

    // A failing read leaves the earlier file as it was, and no partial file beside it.
    std::filesystem::resize_file(archive, 6);
    EXPECT_THROW(ExtractEntryToFile(txt, catalogue, catalogue.FindTreeNode("L\\level.llf.txt")), ArchiveError);
    EXPECT_EQ(test::readFile(txt), bytesOf("text"));
    std::size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(out.path()))
        files += item.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    // Extracting a directory node throws rather than writing anything.
    EXPECT_THROW(ExtractEntryToFile(txt, catalogue, catalogue.FindTreeNode("L")), ArchiveError);
}

} // namespace
} // namespace dodari

namespace dodari {
namespace {

// Random access for the views of large entries: every range agrees with the whole read.
TEST_F(EntryReaderTest, ByteReaderGivesTheSameBytesRangeByRange)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stored;
        bool decoded;
    };
    // The same text is stored raw and imploded, both with flags 0 and the text length in the size
    // field; decoded() must report which of the two the reader is working from.
    const Case cases[] = {
        {"raw", bytesOf(text), false},
        {"imploded", test::implode(text), true},
    };
    // load runs once per case, rewriting e.pak and reloading, so each reader sees only that case's
    // archive.
    for (const Case& c : cases) {
        const TreeNode* node = load({{"T\\", "big.txt", c.stored, 0, static_cast<std::int32_t>(text.size())}}, "T\\big.txt");
        EntryByteReader reader(catalogue, node);
        EXPECT_EQ(reader.decoded(), c.decoded) << c.what;
        ASSERT_EQ(reader.size(), text.size()) << c.what;
        // At the last offset only 3 bytes remain, so read must return 3, not 100.
        for (std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4095}, std::uint64_t{text.size() - 3}}) {
            // The buffer is pre-filled with 0xEE, and only the n bytes returned are compared.
            std::vector<std::uint8_t> got(100, 0xEE);
            const std::size_t n = reader.read(offset, got.size(), got.data());
            ASSERT_EQ(n, std::min<std::size_t>(100, text.size() - offset)) << c.what << " at " << offset;
            EXPECT_EQ(std::string(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n)), text.substr(offset, n))
                << c.what << " at " << offset;
        }
        std::uint8_t none = 0;
        // A read starting exactly at size() returns 0 bytes.
        EXPECT_EQ(reader.read(text.size(), 1, &none), 0u);
    }
}

// The constructor follows the loose file t/A.TXT when it exists, giving size 5 for "loose". Once
// that file is gone and the archive is cut, the constructor itself throws the changed-on-disk
// error, before any read.
TEST_F(EntryReaderTest, ByteReaderFollowsTheLooseFileAndRefusesAChangedArchive)
{
    const TreeNode* node = load({{"T\\", "a.txt", bytesOf("archive bytes")}}, "T\\a.txt");
    game.writeFile("t/A.TXT", "loose");
    EXPECT_EQ(EntryByteReader(catalogue, node).size(), 5u);
    std::filesystem::remove(game.path() / "t" / "A.TXT");
    std::filesystem::resize_file(archive, 8);
    try {
        EntryByteReader reader(catalogue, node);
        FAIL();
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("changed on disk since it was loaded"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace dodari
