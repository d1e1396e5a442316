// The find command: the same pattern rule and the same matches as the find field above the
// viewer's tree (archive/catalogue_filter.h), printed one catalogue path a line.
#include "find_command.h"

#include <cstdio>
#include <filesystem>

#include "archive/catalogue.h"
#include "archive/catalogue_filter.h"
#include "platform/cp1252.h"
#include "platform/game_dir.h"
#include "catalogue_line.h"
#include "command_args.h"
#include "stderr_progress.h"
#include "terminal_text.h"

namespace dodari::pak {

// Shared with main's command table, which prints it in the full help list and for "find --help".
const char* const kFindUsage =
    "  find [GAMEDIR] PATTERN               the catalogue entries whose path contains PATTERN (any case;\n"
    "                                       * and ? are wildcards; *.ext lists one extension)\n";

namespace {

// Escapes control characters in the message and returns exit code 1.
int fail(const std::string& message)
{
    std::fprintf(stderr, "dodari-pak: find: %s\n", printable(message).c_str());
    return kExitFailed;
}

int usage(const std::string& message)
{
    // The full command list is not printed here, only this command's lines under a bare "usage:
    // dodari-pak".
    std::fprintf(stderr, "dodari-pak: find: %s\nusage: dodari-pak\n%s", message.c_str(), kFindUsage);
    return kExitUsage;
}

} // namespace

int cmdFind(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    for (const std::string& arg : args) {
        // find takes no options, so any argument that starts with "--" is a usage error.
        if (arg.rfind("--", 0) == 0)
            return usage("unknown option " + arg);
        positional.push_back(arg);
    }
    if (positional.empty() || positional.size() > 2)
        return usage("give the game folder (or set DODARI_GAME_DIR) and one pattern");
    const std::string gameDir = positional.size() == 2 ? positional[0] : discoverGameDir([] { return std::string(); });
    if (gameDir.empty())
        return usage("no game folder given, and none found (set DODARI_GAME_DIR)");
    std::error_code ec;
    if (!std::filesystem::is_directory(gameDir, ec))
        return fail(gameDir + ": not a folder");
    // The pattern is converted to Windows-1252 so it compares with the catalogue's names. It is
    // checked for emptiness after conversion.
    const std::string pattern = cp1252FromUtf8(positional.back());
    if (pattern.empty())
        return usage("the pattern is empty");

    Catalogue catalogue;
    StderrProgress progress;
    // Load failures are printed as warnings and kept. They decide the exit code at the end.
    const auto failures = catalogue.LoadCatalogue(gameDir, {}, &progress);
    for (const ArchiveFailure& f : failures)
        std::fprintf(stderr, "dodari-pak: warning: %s\n", printable(f.message).c_str());
    CatalogueFilter filter;
    filter.index(catalogue);
    const CatalogueMatches matches = filter.match(pattern, false);
    for (const TreeNode* node : matches.entries)
        printCatalogueEntry(catalogue, node);
    // Flushing before the count detects a failed write and keeps the match count after the
    // matches.
    if (std::fflush(stdout) != 0)
        return fail("standard output: write failed");
    std::fprintf(stderr, "%zu %s\n", matches.entries.size(), matches.entries.size() == 1 ? "match" : "matches");
    // No match is a failure. Otherwise any archive that failed to load also makes the exit code 1.
    if (matches.entries.empty())
        return kExitFailed;
    return failures.empty() ? kExitOk : kExitFailed;
}

} // namespace dodari::pak
