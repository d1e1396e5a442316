// The command-line tool's add and extract commands, run as the user runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "archive/archive_error.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/pak_reader.h"
#include "archive/pak_table_writer.h"
#include "archive_test_support.h"

namespace fs = std::filesystem;

namespace dodari {
namespace {

using test::bytesOf;
using test::readFile;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& arg)
{
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ToolRun dodariPak(const test::ScratchDir& scratch, const std::vector<std::string>& args)
{
    std::string command = quoted(DODARI_PAK_EXE);
    for (const auto& arg : args)
        command += " " + quoted(arg);
    const fs::path out = scratch.path() / "stdout.txt";
    const fs::path err = scratch.path() / "stderr.txt";
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> filesBelow(const fs::path& dir)
{
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        if (item.is_regular_file())
            files.insert(fs::relative(item.path(), dir).generic_string());
    return files;
}

TEST(DodariPak, AddCreatesReplacesAndKeepsTheBackup)
{
    test::ScratchDir scratch;
    const fs::path archive = scratch.path() / "game" / "mine.pak";
    const fs::path first = scratch.path() / "first.asl";
    const fs::path second = scratch.path() / "second.asl";
    writeBytes(first, bytesOf("ON INIT {\r\n  ACCEPT\r\n}\r\n"));
    writeBytes(second, bytesOf("ON INIT {\r\n  REFUSE\r\n}\r\n"));

    ToolRun run = dodariPak(scratch, {"add", archive.string(), "GRAPH/obj3d/npc/npc.asl", first.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("added GRAPH\\obj3d\\npc\\npc.asl"), std::string::npos) << run.err;
    const auto afterFirst = readFile(archive);
    run = dodariPak(scratch, {"add", archive.string(), "graph\\OBJ3D\\npc\\NPC.asl", second.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("replaced"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(scratch.path() / "game" / "mine.~pak"), afterFirst);

    run = dodariPak(scratch, {"cat", archive.string(), "GRAPH\\obj3d\\npc\\npc.asl"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ON INIT {\r\n  REFUSE\r\n}\r\n");
    EXPECT_EQ(readPakTable(archive.string()).records.size(), 4u) << "three directory levels and one file";

    // Mistakes: wrong arguments (usage), a missing file, a hostile entry path, a damaged archive.
    EXPECT_EQ(dodariPak(scratch, {"add", archive.string(), "x.asl"}).status, 2);
    EXPECT_EQ(dodariPak(scratch, {"add", archive.string(), "x.asl", first.string(), "--raw"}).status, 2);
    run = dodariPak(scratch, {"add", archive.string(), "x.asl", (scratch.path() / "missing").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
    run = dodariPak(scratch, {"add", archive.string(), "..\\..\\evil.asl", first.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("evil.asl"), std::string::npos) << run.err;
    const fs::path damaged = scratch.path() / "damaged.pak";
    std::vector<std::uint8_t> bytes = test::handArchive({{"D\\", "a", bytesOf("AAAA")}});
    bytes[0] = 200; // table offset beyond the file
    writeBytes(damaged, bytes);
    run = dodariPak(scratch, {"add", damaged.string(), "D\\b", first.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(damaged.string()), std::string::npos) << run.err;
    EXPECT_EQ(readFile(damaged), bytes);
    EXPECT_FALSE(fs::exists(scratch.path() / "damaged.~pak"));
}

TEST(DodariPak, ExtractTakesSeveralArchivesAndNeverWritesOutsideTheTarget)
{
    test::ScratchDir scratch;
    const fs::path one = scratch.path() / "one.pak";
    const fs::path two = scratch.path() / "two.pak";
    writePakArchive(one.string(), {test::entry("GRAPH\\obj3d\\door.asl", "door"), test::rawEntry("SOUND\\s.wav", "RIFF")});
    writeBytes(two, test::handArchive({
                        {"GRAPH\\levels\\", "level.dlf", test::implode("level data"), 1, 10},
                        {"GRAPH\\levels\\", "broken.asl", {0, 6, 0xFF, 0xFF, 0xFF}, 1, 0},
                        {"GRAPH\\levels\\", "..\\..\\..\\escape.txt", bytesOf("escape")},
                        {"GRAPH\\levels\\", "/tmp/absolute.txt", bytesOf("absolute")},
                        {"GRAPH\\levels\\", "C:drive.txt", bytesOf("drive")},
                        {"GRAPH\\levels\\", "bell\a.txt", bytesOf("control")},
                        {"..\\up\\", "up.txt", bytesOf("up")},
                        {"\\lead\\", "lead.txt", bytesOf("lead")},
                    }));
    const fs::path target = scratch.path() / "deep" / "target";
    const ToolRun run = dodariPak(scratch, {"extract", one.string(), two.string(), "--to", target.string()});
    EXPECT_EQ(run.status, 1) << "failures make the command fail";
    // A leading '\\' of a directory path reads, as in the game (game folder + path), as a path
    // below the game folder: the catalogue files it under "lead", inside the target.
    EXPECT_EQ(filesBelow(target), (std::set<std::string>{"GRAPH/obj3d/door.asl", "SOUND/s.wav",
                                                         "GRAPH/levels/level.dlf", "lead/lead.txt"}));
    EXPECT_EQ(slurp(target / "GRAPH" / "levels" / "level.dlf"), "level data");
    EXPECT_EQ(slurp(target / "GRAPH" / "obj3d" / "door.asl"), "door");
    // Nothing appeared beside the target or above it.
    EXPECT_EQ(filesBelow(scratch.path()).size(), 2u + 4u + 2u) << "the archives, the extracted files, stdout/stderr";
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt") && slurp("/tmp/absolute.txt") == "absolute");
    std::size_t bugs = 0;
    for (std::size_t at = run.err.find("Bug with this file : "); at != std::string::npos;
         at = run.err.find("Bug with this file : ", at + 1))
        ++bugs;
    EXPECT_EQ(bugs, 6u) << run.err;
    for (const char* name : {"broken.asl", "escape.txt", "absolute.txt", "drive.txt", "up.txt", "bell\a.txt"})
        EXPECT_NE(run.err.find(name), std::string::npos) << name << "\n" << run.err;
    EXPECT_NE(run.err.find("4 entries extracted"), std::string::npos) << run.err;
}

// A catalogue keeps the offsets it read; once another process has rewritten the archive they
// point at other bytes. Reading must refuse rather than hand those out, and a reload mends it.
TEST(DodariPak, ACatalogueRefusesAnArchiveRewrittenByAnotherProcess)
{
    test::ScratchDir scratch;
    const fs::path archive = scratch.path() / "game.pak";
    std::string picture(3000, 'x');
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    writePakArchive(archive.string(), {test::entry("GRAPH\\pic.bmp", picture), test::entry("GRAPH\\z.txt", "zz")});
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.LoadArchives("", {archive.string()}, nullptr).empty());
    const TreeNode* pic = catalogue.FindTreeNode("GRAPH\\pic.bmp");
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(ReadEntryData(catalogue, pic), bytesOf(picture));

    // An entry that sorts first in the folder: every other entry's bytes move behind it.
    const fs::path added = scratch.path() / "added.txt";
    writeBytes(added, bytesOf(std::string(500, 'q')));
    const ToolRun run = dodariPak(scratch, {"add", archive.string(), "GRAPH\\a.txt", added.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    try {
        const auto bytes = ReadEntryData(catalogue, pic);
        ADD_FAILURE() << "read " << bytes.size() << " bytes from the rewritten archive";
    } catch (const ArchiveError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(archive.string() + ": changed on disk since it was loaded", 0), 0u) << message;
    }
    catalogue.ReloadPak(archive.string(), nullptr);
    EXPECT_EQ(ReadEntryData(catalogue, catalogue.FindTreeNode("GRAPH\\pic.bmp")), bytesOf(picture));
    EXPECT_EQ(ReadEntryData(catalogue, catalogue.FindTreeNode("GRAPH\\a.txt")), bytesOf(std::string(500, 'q')));
}

} // namespace
} // namespace dodari
