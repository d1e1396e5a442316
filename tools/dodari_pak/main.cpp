// dodari-pak: list, catalogue, read, extract, create and add to the game's archives from the command
// line.
// Every command is a thin layer over the archive store, so the viewer and this tool share one
// behaviour.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/extract_all.h"
#include "archive/pak_entry_writer.h"
#include "archive/pak_reader.h"
#include "archive/pak_table_writer.h"
#include "archive/file_io.h"
#include "platform/cp1252.h"
#include "platform/game_dir.h"
#include "platform/path_resolver.h"
#include "platform/version.h"
#include "catalogue_line.h"
#include "find_command.h"
#include "info_command.h"

#include "export_command.h"
#include "stderr_progress.h"
#include "command_args.h"
#include "terminal_text.h"

namespace fs = std::filesystem;
using namespace dodari;

namespace {

// What each command takes; `dodari-pak --help` lists them all, `dodari-pak COMMAND --help` one.
const char* const kListHelp =
    "  list ARCHIVE...                      every record: path, stored size, uncompressed size, flags, offset\n"
    "                                       ([past end] = a record whose bytes run past the end of the archive)\n";
// Like every help text here, printUsage prints it in the full list, and main prints it alone for
// "COMMAND --help".
const char* const kCatalogueHelp =
    "  catalogue [GAMEDIR]                  the merged catalogue as the viewer builds it, one entry a line\n"
    "                                       ([user] = loose file only, [loose] = entry overridden by a loose file)\n";
// The entry is looked up in that one archive only, not in the game's merged catalogue.
const char* const kCatHelp = "  cat ARCHIVE ENTRY                    the entry's bytes to standard output\n";
const char* const kExtractHelp =
    "  extract ARCHIVE... [--to DIR] [--images-as-png]\n"
    "                                       every entry into DIR (default: here); pictures as PNG on request\n";
// Only 1024, 2048 and 4096 pass cmdCreate's check for --dict.
const char* const kCreateHelp =
    "  create OUT.pak DIR [--best] [--raw] [--dict 1024|2048|4096]\n"
    "                                       a new archive of DIR's files, imploded (smallest with --best) or raw\n";
// The entry path is converted to catalogue form before it is stored.
const char* const kAddHelp =
    "  add ARCHIVE ENTRY-PATH FILE          store FILE (imploded) as ENTRY-PATH, replacing an entry of that\n"
    "                                       path; the previous archive is kept as the .~pak backup\n";
const char* const kExportHelp =
    "  export [GAMEDIR] ENTRY [--animation TEA ...] [--bake-lighting] --to FILE.glb\n"
    "                                       an FTL model, a script's dressed object or a level (any of\n"
    "                                       its three files) as glTF 2.0\n";
// Printed after all the commands' lines, as the last part of the full help.
const char* const kGeneralHelp =
    "  --help, COMMAND --help               this list, or one command's\n"
    "  --version\n";

// Every message may quote a name from an archive: it is printed with its control characters
// escaped.
void fail(const std::string& message)
{
    // Every failure line starts with "dodari-pak: ".
    std::fprintf(stderr, "dodari-pak: %s\n", printable(message).c_str());
}

// Declared here because usage needs it, while its body needs kCommands, which is defined further
// down.
void printUsage(std::FILE* out);

// Prints the message and the full command list on stderr, and returns the usage exit code.
int usage(const std::string& message)
{
    fail(message);
    printUsage(stderr);
    return kExitUsage;
}

// A catalogue name (Windows-1252) as printed.
std::string shown(const std::string& cp1252)
{
    // Converts to UTF-8 first and then escapes. The order matters, because printable works on the
    // converted text.
    return printable(utf8FromCp1252(cp1252));
}

// A message that does not already start with its archive's name gets that name as a prefix. For
// example, archive a.pak with message "bad header" prints "a.pak: bad header". Returns 1 if there
// is any failure.
int printFailures(const std::vector<ArchiveFailure>& failures)
{
    for (const auto& f : failures)
        fail(f.message.rfind(f.archive, 0) == 0 ? f.message : f.archive + ": " + f.message);
    return failures.empty() ? kExitOk : kExitFailed;
}

// Each archive is listed on its own. A failure in one does not stop the others, and it only makes
// the final status 1.
int cmdList(const std::vector<std::string>& args)
{
    if (args.empty())
        return usage("list: no archive given");
    int status = kExitOk;
    for (const auto& archive : args) {
        try {
            const PakTable table = readPakTable(archive);
            // A "# ARCHIVE" header separates the listings only when more than one archive is
            // given.
            if (args.size() > 1)
                std::printf("# %s\n", printable(archive).c_str());
            std::string dir;
            for (const auto& rec : table.records) {
                // A directory record sets the prefix for the file records after it, with a
                // trailing backslash added. "DATA" followed by "X.BMP" prints as DATA\X.BMP.
                if (rec.isDirectory) {
                    dir = rec.name;
                    if (!dir.empty() && dir.back() != '\\')
                        dir += '\\';
                    continue;
                }
                // A record whose bytes are not all in the file is damaged: marked, and named on
                // standard error, and the command fails as catalogue does for a damaged archive.
                const bool pastEnd = rec.offset < 0 || rec.storedSize < 0 ||
                                     static_cast<std::uint64_t>(rec.offset) + static_cast<std::uint64_t>(rec.storedSize) >
                                         table.stamp.size;
                // The check above widens offset and size to 64 bits, so their sum cannot overflow.
                // Offset 100 with 50 stored bytes in a 120-byte archive ends at 150 and gets [past
                // end]. A negative offset or size is always past end.
                std::printf("%s\t%d\t%d\t%d\t%d%s%s\n", shown(dir + rec.name).c_str(), rec.storedSize,
                            rec.uncompressedSize, rec.flags, rec.offset,
                            isIgnoredEntryName(rec.name) ? "\t[ignored]" : "", pastEnd ? "\t[past end]" : "");
                // The record is still printed. The failure line on stderr adds the byte figures.
                if (pastEnd) {
                    fail(archive + ": damaged record " + utf8FromCp1252(dir + rec.name) + ": its " +
                         std::to_string(rec.storedSize) + " bytes at offset " + std::to_string(rec.offset) +
                         " run past the end of the archive (size " + std::to_string(table.stamp.size) + ")");
                    status = kExitFailed;
                }
            }
        } catch (const std::exception& e) {
            fail(e.what());
            status = kExitFailed;
        }
    }
    return status;
}

// In tree order, with an explicit stack: a catalogue may nest folders deeper than the call stack.
void printEntries(const Catalogue& catalogue, const std::vector<std::unique_ptr<TreeNode>>& roots)
{
    // Each frame holds a sibling list and the index of the next node to visit in it.
    std::vector<std::pair<const std::vector<std::unique_ptr<TreeNode>>*, std::size_t>> stack{{&roots, 0}};
    while (!stack.empty()) {
        auto& [level, next] = stack.back();
        if (next == level->size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before children are pushed, so returning to this level resumes after
        // this node.
        const TreeNode* node = (*level)[next++].get();
        // Entries are printed before their children. Folders themselves are never printed.
        if (node->isEntry())
            printCatalogueEntry(catalogue, node);
        if (!node->children.empty())
            stack.push_back({&node->children, 0});
    }
}

int cmdCatalogue(const std::vector<std::string>& args)
{
    if (args.size() > 1)
        return usage("catalogue: at most one game folder");
    // With no argument, the folder comes from discoverGameDir. An empty result is a usage error.
    const std::string gameDir = args.empty() ? discoverGameDir([] { return std::string(); }) : args[0];
    if (gameDir.empty())
        return usage("catalogue: no game folder given, and none found (set DODARI_GAME_DIR)");
    std::error_code ec;
    if (!fs::is_directory(gameDir, ec)) {
        fail(gameDir + ": not a folder");
        return kExitFailed;
    }
    Catalogue catalogue;
    StderrProgress progress;
    const auto failures = catalogue.LoadCatalogue(gameDir, {}, &progress);
    // Entries are printed even when some archives failed. The failures come after them and make
    // the exit code 1.
    printEntries(catalogue, catalogue.roots());
    return printFailures(failures);
}

int cmdCat(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return usage("cat: give one archive and one entry path");
    Catalogue catalogue;
    // Only the given archive is loaded, with an empty game folder. Any failure to load it ends the
    // command.
    const auto failures = catalogue.LoadArchives("", {args[0]}, nullptr);
    if (!failures.empty())
        return printFailures(failures);
    // A folder path is treated like a missing entry.
    const TreeNode* node = catalogue.FindTreeNode(catalogueArgument(args[1]));
    if (node == nullptr || !node->isEntry()) {
        fail(args[0] + ": no entry " + args[1]);
        return kExitFailed;
    }
    const auto bytes = ReadEntryData(catalogue, node);
    // An empty entry writes nothing and still succeeds.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        fail("standard output: write failed");
        return kExitFailed;
    }
    // A failed flush also makes the exit code 1.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int cmdExtract(const std::vector<std::string>& args)
{
    std::vector<std::string> archives;
    // With no --to, entries are extracted into the current folder.
    std::string target = ".";
    ExtractOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to") {
            if (i + 1 == args.size())
                return usage("extract: --to needs a folder");
            target = args[++i];
        } else if (args[i] == "--images-as-png") {
            options.imagesAsPng = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return usage("extract: unknown option " + args[i]);
        } else {
            archives.push_back(args[i]);
        }
    }
    if (archives.empty())
        return usage("extract: no archive given");
    Catalogue catalogue;
    StderrProgress progress;
    const auto failures = catalogue.LoadArchives("", archives, &progress);
    // Load failures are reported, but extraction still goes on with the archives that did load.
    int status = printFailures(failures);
    std::vector<const TreeNode*> roots;
    for (const auto& root : catalogue.roots())
        roots.push_back(root.get());
    const ExtractReport report = extractAll(catalogue, roots, target, options, &progress);
    for (const auto& failure : report.failures)
        std::fprintf(stderr, "Bug with this file : %s (%s)\n", printable(failure.target).c_str(),
                     shown(failure.reason).c_str());
    std::fprintf(stderr, "%zu entries extracted to %s, %zu failed", report.extracted, printable(target).c_str(),
                 report.failures.size());
    // Entries whose path an earlier archive already holds are not extracted. They are counted
    // here.
    if (report.overridden > 0)
        std::fprintf(stderr, ", %zu left out (the same path in an earlier archive)", report.overridden);
    std::fputc('\n', stderr);
    // Any entry that failed to extract makes the exit code 1, even when loading succeeded.
    if (!report.failures.empty())
        status = kExitFailed;
    return status;
}

// Walks the folder recursively and sorts each level by file name, so the entry order does not
// depend on the order the file system lists files. Names are converted to catalogue form and
// joined with backslashes. Entries that are neither folders nor regular files are left out.
void collectFiles(const fs::path& dir, const std::string& rel, std::vector<PakInputEntry>& entries)
{
    std::vector<fs::directory_entry> items;
    for (const auto& item : fs::directory_iterator(dir))
        items.push_back(item);
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& item : items) {
        const std::string native = item.path().filename().string();
        const std::string name = catalogueNameFromNative(native);
        if (item.is_directory()) {
            collectFiles(item.path(), rel + name + '\\', entries);
        } else if (item.is_regular_file()) {
            const std::string file = item.path().string();
            // The lambda captures only the path. The file is read when the writer calls it, not
            // while the list is being collected.
            entries.push_back({rel + name, [file] { return readWholeFile(file); }, std::nullopt});
        }
    }
}

int cmdCreate(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    PakEntryOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--best") {
            // --best and --raw may both be given. Each one sets its own option, and the writer
            // decides how they combine.
            options.level = dcl::ImplodeLevel::Best;
        } else if (args[i] == "--raw") {
            options.store = true;
        } else if (args[i] == "--dict") {
            if (i + 1 == args.size())
                return usage("create: --dict needs 1024, 2048 or 4096");
            const std::string v = args[++i];
            if (v != "1024" && v != "2048" && v != "4096")
                return usage("create: --dict needs 1024, 2048 or 4096, not " + v);
            // stoul cannot fail here, because the value is one of the three strings accepted
            // above.
            options.dictSize = static_cast<unsigned>(std::stoul(v));
        } else if (args[i].rfind("--", 0) == 0) {
            return usage("create: unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2)
        return usage("create: give the archive to write and the folder to pack");
    const std::string& out = positional[0];
    const std::string& dir = positional[1];
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fail(dir + ": not a folder");
        return kExitFailed;
    }
    std::vector<PakInputEntry> entries;
    try {
        // directory_iterator throws filesystem_error when a folder cannot be listed. That error is
        // reported with the system's message.
        collectFiles(dir, std::string(), entries);
    } catch (const fs::filesystem_error& e) {
        fail(dir + ": cannot list (" + e.code().message() + ")");
        return kExitFailed;
    }
    StderrProgress progress;
    // Errors from writing are not caught here. They reach main, which prints them and returns 1.
    writePakArchive(out, entries, options, &progress);
    std::fprintf(stderr, "%zu entries written to %s\n", entries.size(), printable(out).c_str());
    return kExitOk;
}

int cmdAdd(const std::vector<std::string>& args)
{
    // An argument starting with "--" is rejected before the count is checked. A path beginning
    // with "--" therefore cannot be given.
    for (const auto& arg : args)
        if (arg.rfind("--", 0) == 0)
            return usage("add: unknown option " + arg);
    if (args.size() != 3)
        return usage("add: give the archive, the entry path in the archive and the file to store");
    const std::string& archive = args[0];
    const std::string entryPath = catalogueArgument(args[1]);
    // The whole file is read before the archive is touched. A read error escapes to main.
    const std::vector<std::uint8_t> content = readWholeFile(args[2]);
    StderrProgress progress;
    progress.setCaption(entryPath);
    const PakWriteResult result = WriteEntryToPak(content, archive, entryPath, &progress);
    // Reports whether an entry of that path was replaced, and where the entry was stored. The tail
    // names either a new archive or the backup of the previous one.
    std::fprintf(stderr, "%s %s in %s (%d bytes stored at offset %d)%s\n",
                 result.replaced ? "replaced" : "added", shown(entryPath).c_str(), printable(archive).c_str(),
                 result.storedSize, result.offset,
                 printable(result.created ? ", new archive" : ", previous version in " + result.backup).c_str());
    return kExitOk;
}

// The subcommands; a new one is a function and a line here.
struct Command {
    // The word typed after dodari-pak. main compares it exactly, so case matters.
    const char* name;
    // Receives the arguments after the command word and returns the process exit code.
    int (*run)(const std::vector<std::string>& args);
    // Shown in the full list and alone for "COMMAND --help".
    const char* help;
};

// The order here is the order of the help list and of the lookup in main.
const Command kCommands[] = {
    {"list", cmdList, kListHelp},
    {"catalogue", cmdCatalogue, kCatalogueHelp},
    {"cat", cmdCat, kCatHelp},
    {"find", pak::cmdFind, pak::kFindUsage},
    {"info", pak::cmdInfo, pak::kInfoUsage},
    {"extract", cmdExtract, kExtractHelp},
    {"create", cmdCreate, kCreateHelp},
    {"add", cmdAdd, kAddHelp},
    {"export", runExportCommand, kExportHelp},
};

// Prints the usage line, every command's help in table order, then the general options.
void printUsage(std::FILE* out)
{
    std::fputs("usage: dodari-pak COMMAND ...\n", out);
    for (const Command& c : kCommands)
        std::fputs(c.help, out);
    std::fputs(kGeneralHelp, out);
}

// --help or -h anywhere among the arguments shows the command's help instead of running it. "cat
// a.pak -h" prints help.
bool asksForHelp(const std::vector<std::string>& args)
{
    return std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
           args.end();
}

} // namespace

int main(int argc, char** argv)
{
    // With no command, usage prints the full list on stderr and returns 2.
    if (argc < 2)
        return usage("no command given");
    const std::string command = argv[1];
    // Everything after the command word goes to the command, whatever its position.
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        for (const Command& c : kCommands) {
            if (command != c.name)
                continue;
            // Help is checked before running, so "COMMAND --help" never needs valid arguments.
            if (asksForHelp(args)) {
                std::printf("usage: dodari-pak\n%s", c.help);
                return kExitOk;
            }
            return c.run(args);
        }
        // --version and --help are only tried when no command name matched.
        if (command == "--version") {
            std::printf("dodari-pak %s\n", programVersion().c_str());
            return kExitOk;
        }
        if (command == "--help" || command == "-h") {
            printUsage(stdout);
            return kExitOk;
        }
        return usage("unknown command " + command);
    } catch (const std::exception& e) {
        // Any exception that escapes a command is printed as a failure with exit code 1.
        fail(e.what());
        return kExitFailed;
    }
}
