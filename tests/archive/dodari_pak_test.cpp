// The command-line tool's add and extract commands, run as the user runs them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <tuple>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "archive/archive_error.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/archive_lock.h"
#include "archive/byte_order.h"
#include "archive/pak_reader.h"
#include "archive/pak_table_writer.h"
#include "archive_test_support.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace dodari {
namespace {

using test::bytesOf;
using test::readFile;

using test::quoted;
using test::slurp;
using test::ToolRun;

// Runs the built tool with the scratch folder as its working directory. It returns the exit status
// and captured output that the tests below check.
ToolRun dodariPak(const test::ScratchDir& scratch, const std::vector<std::string>& args)
{
    return test::runTool(DODARI_PAK_EXE, args, scratch.path());
}

// Creates missing parent folders first, so tests can name files in folders that do not exist yet.
// The temporary stream is closed, and its data written out, at the end of the statement.
void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Only regular files count, so folders the tool creates do not show up. Paths are relative and use
// forward slashes, e.g. "GRAPH/levels/level.dlf", and the set makes comparisons independent of the
// walk order.
std::set<std::string> filesBelow(const fs::path& dir)
{
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        if (item.is_regular_file())
            files.insert(fs::relative(item.path(), dir).generic_string());
    return files;
}

// The "game" folder is never created by the test, so the first add must create it along with the
// archive.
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
    // An entry given with forward slashes is reported with backslashes and the spelling of the
    // first add.
    EXPECT_NE(run.err.find("added GRAPH\\obj3d\\npc\\npc.asl"), std::string::npos) << run.err;
    const auto afterFirst = readFile(archive);
    // The same entry spelled with other letter case and backslashes is treated as the one already
    // stored and replaced. The archive as it was before is kept beside it as mine.~pak, byte for
    // byte.
    run = dodariPak(scratch, {"add", archive.string(), "graph\\OBJ3D\\npc\\NPC.asl", second.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("replaced"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(scratch.path() / "game" / "mine.~pak"), afterFirst);

    // cat with the first spelling returns the second file's text, CRLF line ends intact.
    run = dodariPak(scratch, {"cat", archive.string(), "GRAPH\\obj3d\\npc\\npc.asl"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ON INIT {\r\n  REFUSE\r\n}\r\n");
    // The replacement added no duplicate: GRAPH, obj3d and npc records plus the one file.
    EXPECT_EQ(readPakTable(archive.string()).records.size(), 4u) << "three directory levels and one file";

    // Mistakes: wrong arguments (usage), a missing file, a hostile entry path, a damaged archive.
    EXPECT_EQ(dodariPak(scratch, {"add", archive.string(), "x.asl"}).status, 2);
    // An unknown extra option is a usage error (status 2), while failures at run time give status
    // 1.
    EXPECT_EQ(dodariPak(scratch, {"add", archive.string(), "x.asl", first.string(), "--raw"}).status, 2);
    run = dodariPak(scratch, {"add", archive.string(), "x.asl", (scratch.path() / "missing").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
    // An entry path climbing out of the archive's tree is refused, and the error names it.
    run = dodariPak(scratch, {"add", archive.string(), "..\\..\\evil.asl", first.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("evil.asl"), std::string::npos) << run.err;
    // A failed add must leave the damaged archive byte-identical and write no backup of it.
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

// The hand-built archive holds one imploded entry and one imploded entry with a garbage body. It
// also holds names that try to leave the target by climbing, by absolute path or by drive letter,
// one with a bell character, and folders with ".." or a leading backslash.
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
    // The target and its parent do not exist yet.
    const fs::path target = scratch.path() / "deep" / "target";
    const ToolRun run = dodariPak(scratch, {"extract", one.string(), two.string(), "--to", target.string()});
    // Some entries fail, so the command reports failure even though others were written.
    EXPECT_EQ(run.status, 1) << "failures make the command fail";
    // A leading '\\' of a directory path reads, as in the game (game folder + path), as a path
    // below the game folder: the catalogue files it under "lead", inside the target.
    EXPECT_EQ(filesBelow(target), (std::set<std::string>{"GRAPH/obj3d/door.asl", "SOUND/s.wav",
                                                         "GRAPH/levels/level.dlf", "lead/lead.txt"}));
    // The imploded entry is unpacked on extraction, not copied as stored.
    EXPECT_EQ(slurp(target / "GRAPH" / "levels" / "level.dlf"), "level data");
    EXPECT_EQ(slurp(target / "GRAPH" / "obj3d" / "door.asl"), "door");
    // Nothing appeared beside the target or above it.
    EXPECT_EQ(filesBelow(scratch.path()).size(), 2u + 1u + 4u + 2u)
        << "the archives and the lock of the one written, the extracted files, stdout/stderr";
    // Checked by content as well as existence, since a file of that name could be there for other
    // reasons.
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt") && slurp("/tmp/absolute.txt") == "absolute");
    std::size_t bugs = 0;
    for (std::size_t at = run.err.find("Bug with this file : "); at != std::string::npos;
         at = run.err.find("Bug with this file : ", at + 1))
        ++bugs;
    EXPECT_EQ(bugs, 6u) << run.err;
    // The bell character appears in the error as the escape \x07, not raw.
    for (const char* name : {"broken.asl", "escape.txt", "absolute.txt", "drive.txt", "up.txt", "bell\\x07.txt"})
        EXPECT_NE(run.err.find(name), std::string::npos) << name << "\n" << run.err;
    // The four extracted files are door.asl, s.wav, level.dlf and lead.txt.
    EXPECT_NE(run.err.find("4 entries extracted"), std::string::npos) << run.err;
}

// A catalogue keeps the offsets it read; once another process has rewritten the archive they
// point at other bytes. Reading must refuse rather than hand those out, and a reload mends it.
TEST(DodariPak, ACatalogueRefusesAnArchiveRewrittenByAnotherProcess)
{
    test::ScratchDir scratch;
    const fs::path archive = scratch.path() / "game.pak";
    // The letters vary along the picture, so bytes read at a shifted offset would not match it by
    // chance.
    std::string picture(3000, 'x');
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    writePakArchive(archive.string(), {test::entry("GRAPH\\pic.bmp", picture), test::entry("GRAPH\\z.txt", "zz")});
    Catalogue catalogue;
    // An empty list of failures means every archive given was loaded.
    ASSERT_TRUE(catalogue.LoadArchives("", {archive.string()}, nullptr).empty());
    const TreeNode* pic = catalogue.FindTreeNode("GRAPH\\pic.bmp");
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(ReadEntryData(catalogue, pic), bytesOf(picture));

    // An entry that sorts first in the folder: every other entry's bytes move behind it.
    const fs::path added = scratch.path() / "added.txt";
    writeBytes(added, bytesOf(std::string(500, 'q')));
    // The add runs in another process, so this catalogue still holds the offsets it read before
    // the rewrite.
    const ToolRun run = dodariPak(scratch, {"add", archive.string(), "GRAPH\\a.txt", added.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    try {
        const auto bytes = ReadEntryData(catalogue, pic);
        ADD_FAILURE() << "read " << bytes.size() << " bytes from the rewritten archive";
    } catch (const ArchiveError& e) {
        const std::string message = e.what();
        // rfind from position 0 checks that the message starts with the archive path and this
        // text.
        EXPECT_EQ(message.rfind(archive.string() + ": changed on disk since it was loaded", 0), 0u) << message;
    }
    // The nodes are looked up again after the reload rather than reusing pic.
    catalogue.ReloadPak(archive.string(), nullptr);
    EXPECT_EQ(ReadEntryData(catalogue, catalogue.FindTreeNode("GRAPH\\pic.bmp")), bytesOf(picture));
    EXPECT_EQ(ReadEntryData(catalogue, catalogue.FindTreeNode("GRAPH\\a.txt")), bytesOf(std::string(500, 'q')));
}

// Unlike filesBelow, this lists only direct children, folders included, by bare file name.
std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(dir))
        names.insert(item.path().filename().string());
    return names;
}

// Two adds into one archive at the same time: each must see the other's entry.
TEST(DodariPak, ConcurrentAddsIntoOneArchiveKeepEveryEntry)
{
    test::ScratchDir scratch;
    const fs::path archive = scratch.path() / "shared.pak";
    // A large raw entry gives each add a big archive to rewrite, widening the time both writers
    // are at work.
    writePakArchive(archive.string(), {test::rawEntry("BASE\\big.bin", std::string(8u << 20, 'b'))});
    std::string content(300000, ' ');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + (i * 31 + i / 7) % 26);
    writeBytes(scratch.path() / "content.txt", bytesOf(content));
    // Each round starts two adds in the background through the shell, and each writes its exit
    // code to status0 or status1. The final "wait" returns only after both have finished.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::string command;
        for (int writer = 0; writer < 2; ++writer) {
            // Names are unique per round and writer, e.g. NEW\r1w0.txt, so a lost entry can be
            // told apart.
            const std::string entry = "NEW\\r" + std::to_string(round) + "w" + std::to_string(writer) + ".txt";
            command += "(" + quoted(DODARI_PAK_EXE) + " add " + quoted(archive.string()) + " " + quoted(entry) + " " +
                       quoted((scratch.path() / "content.txt").string()) + " 2>/dev/null; echo $? >" +
                       quoted((scratch.path() / ("status" + std::to_string(writer))).string()) + ") & ";
        }
        ASSERT_EQ(std::system((command + "wait").c_str()), 0);
        EXPECT_EQ(slurp(scratch.path() / "status0"), "0\n");
        EXPECT_EQ(slurp(scratch.path() / "status1"), "0\n");
    }
    // All six entries must survive with full content. An add that rewrote the archive from a copy
    // read before the other add finished would drop that other entry.
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.LoadArchives("", {archive.string()}, nullptr).empty());
    for (int round = 0; round < 3; ++round)
        for (int writer = 0; writer < 2; ++writer) {
            const std::string entry = "NEW\\r" + std::to_string(round) + "w" + std::to_string(writer) + ".txt";
            const TreeNode* node = catalogue.FindTreeNode(entry);
            ASSERT_NE(node, nullptr) << entry << " was lost";
            EXPECT_EQ(ReadEntryData(catalogue, node), bytesOf(content));
        }
}

// A writer that finds the archive locked waits, then gives up naming the archive and the holder.
TEST(DodariPak, AddGivesUpOnALockedArchiveNamingTheHolder)
{
    test::ScratchDir scratch;
    const fs::path archive = scratch.path() / "held.pak";
    writePakArchive(archive.string(), {test::entry("A\\a.txt", "a")});
    writeBytes(scratch.path() / "b.txt", bytesOf("b"));
    const auto before = readFile(archive);
    // This process holds the write lock for the whole test, so the tool's error must name this
    // process's id.
    const FileLock lock = lockArchiveForWriting(archive.string());
    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = dodariPak(scratch, {"add", archive.string(), "A\\b.txt", (scratch.path() / "b.txt").string()});
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(archive.string() + ": another program is writing it (process " +
                           std::to_string(::getpid()) + ","),
              std::string::npos)
        << run.err;
    // A refusal faster than four seconds would mean the tool did not wait for the lock to be
    // freed.
    EXPECT_GE(waited, std::chrono::seconds(4)) << "the writer waits a few seconds first";
    // The refused add must not have touched the archive.
    EXPECT_EQ(readFile(archive), before);
}

// Starts the tool without waiting for it and returns its pid, or -1 if spawning failed. Standard
// error goes to /dev/null through a file action on descriptor 2. The environment is passed on
// unchanged.
pid_t spawnTool(const std::vector<std::string>& args)
{
    std::vector<std::string> all{DODARI_PAK_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers stay valid because all is not changed again before posix_spawn is called.
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, DODARI_PAK_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A writer killed at any moment leaves the old or the new archive and no temporary file; the
// temporary files of killed writers on file systems without unnamed files are removed by the next
// writer in the folder, those of running processes are left alone.
TEST(DodariPak, AKilledWriterLeavesNoTemporaryFile)
{
    test::ScratchDir scratch;
    const fs::path folder = scratch.path() / "game";
    const fs::path archive = folder / "big.pak";
    // A 64 MiB archive makes a whole rewrite long enough for the kills below to land at different
    // points of it.
    writePakArchive(archive.string(), {test::rawEntry("BASE\\big.bin", std::string(48u << 20, 'b')),
                                       test::rawEntry("BASE\\more.bin", std::string(16u << 20, 'm'))});
    writeBytes(scratch.path() / "small.txt", bytesOf("small"));
    // Only the archive, its backup and its lock file may remain after a killed add.
    const std::set<std::string> allowed{"big.pak", "big.~pak", ".big.pak.lock"};
    // SIGKILL cannot be caught, so nothing in the tool gets to tidy up after it.
    for (int delayMs : {5, 20, 40, 70, 100, 150}) {
        SCOPED_TRACE(delayMs);
        const pid_t pid = spawnTool({"add", archive.string(), "BASE\\a" + std::to_string(delayMs) + ".txt",
                                     (scratch.path() / "small.txt").string()});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (const auto& name : namesIn(folder))
            EXPECT_TRUE(allowed.count(name)) << "left behind: " << name;
        // readPakTable throws on a damaged table, so either the old or the new archive passes.
        EXPECT_NO_THROW(readPakTable(archive.string())) << "the archive is whole, old or new";
    }

    // Temporary files as a writer without unnamed files leaves them when killed.
    const pid_t gone = spawnTool({"--version"});
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getpid());
    // Temporary names are taken to carry a pid and a counter. Files of the dead pid must go,
    // whatever archive or file they belong to. Those of this living process and the one with no
    // number must stay.
    for (const std::string& name : {"big.pak.~new" + dead + "-1", "big.~pak.~new" + dead + "-7",
                                    "x.bmp.part" + dead + "-3", "big.pak.~new" + alive + "-2", std::string("big.pak.~newabc-1")})
        writeBytes(folder / name, bytesOf("stale"));
    const ToolRun run = dodariPak(scratch, {"add", archive.string(), "BASE\\z.txt", (scratch.path() / "small.txt").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // After one more add, only the two stale files that may not be removed remain beside the
    // archive, backup and lock.
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"big.pak", "big.~pak", ".big.pak.lock",
                                                      "big.pak.~new" + alive + "-2", "big.pak.~newabc-1"}));
}

// Anything but a regular file as the archive or the file to store is refused at once.
TEST(DodariPak, NamedPipesAreRefusedWithoutWaiting)
{
    test::ScratchDir scratch;
    const fs::path pipe = scratch.path() / "pipe.pak";
    // Opening a named pipe for reading blocks until a writer appears, so a tool that opened it
    // before checking its type would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path archive = scratch.path() / "real.pak";
    writePakArchive(archive.string(), {test::entry("A\\a.txt", "a")});
    writeBytes(scratch.path() / "b.txt", bytesOf("b"));
    // The pipe is used as the archive to read, the archive to change, the file to store and the
    // archive to create.
    const std::vector<std::vector<std::string>> cases = {
        {"list", pipe.string()},
        {"add", pipe.string(), "A\\b.txt", (scratch.path() / "b.txt").string()},
        {"add", archive.string(), "A\\b.txt", pipe.string()},
        {"cat", pipe.string(), "A\\a.txt"},
        {"extract", pipe.string(), "--to", (scratch.path() / "out").string()},
        {"create", pipe.string(), scratch.path().string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const ToolRun run = dodariPak(scratch, args);
        EXPECT_EQ(run.status, 1) << run.err;
        // Each refusal names the pipe.
        EXPECT_NE(run.err.find(pipe.string() + ": is not a regular file"), std::string::npos) << run.err;
    }
    // The refused add with a pipe as its source left the real archive's two records as they were.
    EXPECT_EQ(readPakTable(archive.string()).records.size(), 2u);
}

// Names from an archive never reach the terminal raw: list, catalogue and the extraction's
// failure lines print control characters as escapes, one record a line.
TEST(DodariPak, ControlCharactersInNamesArePrintedEscaped)
{
    test::ScratchDir scratch;
    const fs::path game = scratch.path() / "game";
    const fs::path archive = game / "evil.pak";
    // The names carry an ESC colour sequence, a newline and the single byte 0x81.
    writeBytes(archive, test::handArchive({{"D\\", "red\x1b[31m.txt", bytesOf("esc")},
                                           {"D\\", "two\nlines.txt", bytesOf("nl")},
                                           {"D\\", "c1\x81" "2J.txt", bytesOf("c1")}}));
    const std::vector<std::vector<std::string>> cases = {
        {"list", archive.string()},
        {"catalogue", game.string()},
        {"extract", archive.string(), "--to", (scratch.path() / "out").string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        const ToolRun run = dodariPak(scratch, args);
        // Neither stream may hold raw ESC, a raw newline inside a name, or 0x81 in its two-byte
        // UTF-8 form.
        for (const std::string* text : {&run.out, &run.err}) {
            EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
            EXPECT_EQ(text->find("\xc2\x81"), std::string::npos) << *text;
            EXPECT_EQ(text->find("two\nlines"), std::string::npos) << *text;
        }
        // Extraction prints names only on its failure lines, on standard error. The list and
        // catalogue commands print theirs on standard output.
        const std::string& shown = args[0] == "extract" ? run.err : run.out;
        EXPECT_NE(shown.find("red\\x1b[31m.txt"), std::string::npos) << shown;
        EXPECT_NE(shown.find("two\\nlines.txt"), std::string::npos) << shown;
        if (args[0] != "extract") { // a C1 character is no reason to refuse the name on disk
            EXPECT_NE(shown.find("c1\\u00812J.txt"), std::string::npos) << shown;
        }
    }
}

// info and export name the entry they could not read in their error, escaped like the rest.
TEST(DodariPak, ControlCharactersInNamesAreEscapedInInfoAndExportErrors)
{
    test::ScratchDir scratch;
    const fs::path game = scratch.path() / "game";
    writeBytes(game / "evil.pak", test::handArchive({{"D\\", "red\x1b[31m.ftl", bytesOf("not a model")}}));
    // The entry is named with a forward slash and a raw ESC. The entry holds no model, so both
    // commands fail and print its name in their errors.
    const std::string entry = "D/red\x1b[31m.ftl";
    const std::vector<std::vector<std::string>> cases = {
        {"info", game.string(), entry},
        {"export", game.string(), entry, "--to", (scratch.path() / "out.glb").string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        const ToolRun run = dodariPak(scratch, args);
        EXPECT_EQ(run.status, 1) << run.err;
        for (const std::string* text : {&run.out, &run.err})
            EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
        EXPECT_NE(run.err.find("red\\x1b[31m.ftl"), std::string::npos) << run.err;
    }
}

// list marks a record whose bytes run past the end of the file, names it and fails.
TEST(DodariPak, ListMarksRecordsRunningPastTheEnd)
{
    test::ScratchDir scratch;
    std::vector<std::uint8_t> table;
    // Appends a name with its terminating zero byte, as names are stored in the table.
    const auto name = [&](const std::string& n) {
        table.insert(table.end(), n.begin(), n.end());
        table.push_back(0);
    };
    name("D\\");
    // The folder's record is followed by a little-endian 32-bit count of 3 files. Each file name
    // is then followed by four 32-bit values.
    appendLe32(table, 3);
    for (const auto& [file, offset, size] : {std::tuple<std::string, int, int>{"inside.txt", 4, 4},
                                             {"far.txt", 4, 100000}, {"negative.txt", -8, 4}}) {
        name(file);
        for (const int value : {offset, 0, 0, size})
            appendLe32(table, value);
    }
    const fs::path archive = scratch.path() / "far.pak";
    writeBytes(archive, test::archiveWithTable(table));
    const ToolRun run = dodariPak(scratch, {"list", archive.string()});
    EXPECT_EQ(run.status, 1);
    // list prints the four values in the reverse of the order written here. far.txt, written as 4
    // 0 0 100000, is listed as 100000 0 0 4.
    EXPECT_NE(run.out.find("D\\inside.txt\t4\t0\t0\t4\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("D\\far.txt\t100000\t0\t0\t4\t[past end]\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("D\\negative.txt\t4\t0\t0\t-8\t[past end]\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(archive.string() + ": damaged record D\\far.txt"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(archive.string() + ": damaged record D\\negative.txt"), std::string::npos) << run.err;
    // A record within the file is not reported as damaged.
    EXPECT_EQ(run.err.find("inside.txt"), std::string::npos) << run.err;
}

// A file that replaces another reaches the disk before it takes the name, and the folder after
// it, so that a crash leaves the old or the new file, never an empty one: seen in the system
// calls of a whole-archive write and of an extraction over files already there.
TEST(DodariPak, FilesAreFlushedBeforeTheyReplaceOthersAndTheFolderAfter)
{
    // The test is skipped rather than failed where strace cannot be run.
    if (std::system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not available";
    test::ScratchDir scratch;
    const fs::path in = scratch.path() / "in";
    writeBytes(in / "D" / "a.txt", bytesOf("a"));
    const fs::path archive = scratch.path() / "out.pak";
    const fs::path extracted = scratch.path() / "x";
    // Both targets already hold "old", so each command replaces a file that already exists.
    writeBytes(archive, bytesOf("old"));
    writeBytes(extracted / "D" / "a.txt", bytesOf("old"));
    struct Case {
        std::vector<std::string> args;
        std::string target;
    };
    // The order matters: create writes out.pak from "in", and extract then unpacks that new
    // archive over x.
    const Case cases[] = {
        {{"create", archive.string(), in.string()}, archive.string()},
        {{"extract", archive.string(), "--to", extracted.string()}, (extracted / "D" / "a.txt").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const fs::path trace = scratch.path() / "trace.txt";
        // -f follows child processes, and only sync calls and calls that give a file its name are
        // recorded.
        std::string command = "strace -f -o " + quoted(trace.string()) +
                              " -e trace=fsync,fdatasync,rename,renameat,renameat2,linkat " + quoted(DODARI_PAK_EXE);
        for (const auto& arg : c.args)
            command += " " + quoted(arg);
        ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0);
        std::vector<std::string> calls;
        std::istringstream lines(slurp(trace));
        for (std::string line; std::getline(lines, line);)
            calls.push_back(line);
        // Stays at calls.size() when no rename or link names the target, which fails the assertion
        // below. Otherwise it ends at the last such call.
        std::size_t named = calls.size();
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].find("\"" + c.target + "\"") != std::string::npos &&
                (calls[i].find("rename") != std::string::npos || calls[i].find("linkat") != std::string::npos))
                named = i;
        ASSERT_LT(named, calls.size()) << slurp(trace);
        bool flushedBefore = false, flushedAfter = false;
        // Any sync call before the naming sets flushedBefore, and any after it sets flushedAfter.
        // They are not matched to particular descriptors.
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].find("fsync(") != std::string::npos || calls[i].find("fdatasync(") != std::string::npos)
                (i < named ? flushedBefore : flushedAfter) = true;
        EXPECT_TRUE(flushedBefore) << slurp(trace);
        EXPECT_TRUE(flushedAfter) << slurp(trace);
    }
    // The extraction replaced the old text with the created archive's "a".
    EXPECT_EQ(slurp(extracted / "D" / "a.txt"), "a");
}

TEST(DodariPak, FindPrintsTheViewersMatches)
{
    const test::ScratchDir scratch;
    const fs::path game = scratch.path() / "game";
    fs::create_directories(game);
    // The loose file beside the archive is reported with "\t[user]". The folder entry x.team must
    // not match "*.tea".
    writePakArchive((game / "a.pak").string(), {test::entry("GRAPH\\anims\\walk.tea", "w"), test::entry("GRAPH\\anims\\run.TEA", "r"),
                                                test::entry("GRAPH\\npc\\guard.asl", "g"), test::entry("GRAPH\\x.team\\y.bmp", "y")});
    writeBytes(game / "GRAPH" / "npc" / "guard_notes.txt", {'n'});
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // Matching ignores letter case and output is sorted. A plain word matches anywhere in the
    // path, and "/" in a pattern matches "\\". No match gives 1, an empty pattern or extra
    // argument gives 2, and a missing folder gives 1.
    const Case cases[] = {
        {{"find", game.string(), "*.tea"}, 0, "GRAPH\\anims\\run.TEA\nGRAPH\\anims\\walk.tea\n"},
        {{"find", game.string(), "GUARD"}, 0, "GRAPH\\npc\\guard.asl\nGRAPH\\npc\\guard_notes.txt\t[user]\n"},
        {{"find", game.string(), "npc/g?ard*.asl"}, 0, "GRAPH\\npc\\guard.asl\n"},
        {{"find", game.string(), "nothing"}, 1, ""},
        {{"find", game.string(), ""}, 2, ""},
        {{"find", game.string(), "a", "b"}, 2, ""},
        {{"find", (scratch.path() / "missing").string(), "a"}, 1, ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = dodariPak(scratch, c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args.back();
    }
}

// The general help lists each command on a line indented by two spaces. Each command's own help
// exits 0 with text only on standard output.
TEST(DodariPak, EveryCommandHasItsHelp)
{
    const test::ScratchDir scratch;
    const ToolRun all = dodariPak(scratch, {"--help"});
    EXPECT_EQ(all.status, 0);
    for (const char* command : {"list", "catalogue", "cat", "find", "info", "extract", "create", "add", "export"}) {
        EXPECT_NE(all.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        const ToolRun one = dodariPak(scratch, {command, "--help"});
        EXPECT_EQ(one.status, 0) << command;
        EXPECT_NE(one.out.find(std::string("  ") + command + " "), std::string::npos) << command << ": " << one.out;
        EXPECT_TRUE(one.err.empty()) << command;
    }
    const ToolRun version = dodariPak(scratch, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("dodari-pak ", 0), 0u);
}

} // namespace
} // namespace dodari
