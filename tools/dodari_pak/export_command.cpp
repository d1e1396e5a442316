// The export command: a catalogue entry (FTL model, ASL script or level file) to a glTF 2.0
// binary, models and scripts with TEA animations. The library does the work; this file parses the arguments and reports.
#include "export_command.h"

#include <cstdio>
#include <filesystem>

#include "archive/catalogue.h"
#include "export/glb_export.h"
#include "platform/cp1252.h"
#include "platform/game_dir.h"
#include "command_args.h"
#include "stderr_progress.h"

namespace dodari {

namespace {

// usage() prints this after its one-line message.
const char* const kExportUsage =
    "usage: dodari-pak export [GAMEDIR] ENTRY [--animation TEA ...] [--bake-lighting] --to FILE.glb\n"
    "  ENTRY      an FTL model, an ASL script (its object as the script's events dress it), or any of\n"
    "             a level's DLF, LLF or FTS files (the level with its placed objects)\n"
    "  --animation TEA ...  animations to add: catalogue paths, or names looked up as LOADANIM does\n"
    "  --bake-lighting      levels: the lighting in the materials, for viewers that ignore vertex colours\n";

// Returns the usage exit code, so each parse error can be a single return statement.
int usage(const std::string& message)
{
    std::fprintf(stderr, "dodari-pak: export: %s\n%s", message.c_str(), kExportUsage);
    return kExitUsage;
}

} // namespace

int runExportCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    std::vector<std::string> animations;
    std::string target;
    bool bakeLighting = false;
    // Options and positional arguments may come in any order. Any other argument that starts with
    // "--" is rejected.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to") {
            if (i + 1 == args.size())
                return usage("--to needs a file");
            target = args[++i];
        } else if (args[i] == "--animation") {
            const std::size_t first = i + 1;
            // --animation takes every following argument up to the next one that starts with "--".
            // "--animation A.TEA B.TEA --to x.glb" gives two animations. An entry written straight
            // after the list would be taken as an animation as well.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                animations.push_back(catalogueArgument(args[++i]));
            // If the loop took nothing, i is still first - 1. An example is "--animation --to
            // x.glb".
            if (i + 1 == first)
                return usage("--animation needs at least one animation");
        } else if (args[i] == "--bake-lighting") {
            bakeLighting = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return usage("unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    // One positional argument is the entry. Two are the game folder and then the entry.
    if (positional.empty() || positional.size() > 2)
        return usage("give the entry to export (after the game folder, if any)");
    if (target.empty())
        return usage("no output file given (--to FILE.glb)");

    const std::string gameDir =
        positional.size() == 2 ? positional[0] : discoverGameDir([] { return std::string(); });
    if (gameDir.empty())
        return usage("no game folder given, and none found (set DODARI_GAME_DIR)");
    std::error_code ec;
    // The error_code overload does not throw. An error while checking counts as "not a folder".
    if (!std::filesystem::is_directory(gameDir, ec)) {
        std::fprintf(stderr, "dodari-pak: %s: not a folder\n", printable(gameDir).c_str());
        return kExitFailed;
    }

    Catalogue catalogue;
    StderrProgress loading;
    // Archives that fail to load are only warnings. The export goes on with whatever did load.
    for (const auto& f : catalogue.LoadCatalogue(gameDir, {}, &loading))
        std::fprintf(stderr, "dodari-pak: warning: %s\n", terminalText(f.message).c_str());

    // The entry and each animation are converted to catalogue form: Windows-1252 with backslashes.
    GlbExportRequest request{catalogueArgument(positional.back()), animations, target, bakeLighting};
    StderrProgress progress;
    progress.setCaption("export");
    try {
        const GlbExportReport report =
            ExportEntryToGlb(catalogue, request, [&progress](int step, int steps, const std::string& what) {
                progress.setCaption(what);
                progress.setMaximum(steps);
                progress.setPosition(step);
            });
        // Skipped parts are listed before the summary, which points back to them.
        for (const std::string& s : report.skipped)
            std::fprintf(stderr, "dodari-pak: skipped: %s\n", terminalText(s).c_str());
        std::string names;
        // Builds " (walk, run)" from the animations walk and run. With no animations it stays
        // empty, and no parentheses are added.
        for (const std::string& a : report.animations)
            names += (names.empty() ? " (" : ", ") + terminalText(a);
        if (!names.empty())
            names += ")";
        // A level summary counts placed objects. A model or script summary counts joints and
        // animations instead.
        if (report.kind == "level")
            std::fprintf(stderr, "level %s exported to %s: %zu triangles, %zu materials, %zu objects, %zu bytes%s\n",
                         terminalText(report.mesh).c_str(), printable(target).c_str(), report.triangles, report.materials, report.objects,
                         report.bytes, report.skipped.empty() ? "" : ", some parts skipped (see above)");
        else
            std::fprintf(stderr,
                     "%s exported to %s: %zu triangles, %zu materials, %zu joints, %zu animations%s, %zu bytes%s\n",
                     terminalText(report.mesh).c_str(), printable(target).c_str(), report.triangles, report.materials, report.joints,
                     report.animations.size(), names.c_str(), report.bytes,
                     report.skipped.empty() ? "" : ", some parts skipped (see above)");
    } catch (const ExportError& e) {
        // Only ExportError is caught here. Any other exception leaves this function.
        std::fprintf(stderr, "dodari-pak: %s\n", terminalText(e.what()).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace dodari
