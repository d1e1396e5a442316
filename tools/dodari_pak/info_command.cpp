/*
 * Runs the info subcommand. It reads --json and --vertex-limit, loads the game's catalogue, finds
 * one entry and prints a report of it, either as JSON or as readable lines. FTL and TEA entries
 * are sent to printModelInfo. Other entries are matched against a table of kinds: a level file
 * loads the whole level and summarises its textures, faces, objects and octree. Anything
 * unmatched, folders included, is described by where its bytes are stored. Exceptions from reading
 * or loading become a one-line failure with exit code 1.
 */
#include "info_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "level/level_files.h"
#include "level/orv_level.h"
#include "level/texture_names.h"
#include "command_args.h"
#include "info_model.h"
#include "platform/game_dir.h"
#include "platform/cp1252.h"
#include "script/script_obj.h"

namespace dodari::pak {

// Shared with main's command table, which prints it in the full help list and for "info --help".
const char* const kInfoUsage =
    "  info [--json] [--vertex-limit N] [GAMEDIR] ENTRY\n"
    "                                       what the viewer knows of one catalogue entry: a level's\n"
    "                                       contents for its DLF, LLF or FTS, a model's or an animation's\n"
    "                                       facts for FTL and TEA, else where it is stored\n";

namespace {

using Json = nlohmann::ordered_json;


struct InfoOptions {
    // Set by --json. Only the printing at the end reads it.
    bool json = false;
    // Replaced by --vertex-limit only after cmdInfo has checked it against MinVertexLimit and
    // MaxVertexLimit.
    std::int32_t vertexLimit = DefaultVertexLimit;
};

// One report: the JSON object, and the readable lines printed without --json.
struct EntryReport {
    // An ordered_json, so keys are printed in the order the report inserts them.
    Json json;
    // Printed one per line, with control characters escaped when printed.
    std::vector<std::string> lines;
};

int fail(const std::string& message)
{
    // terminalText converts Windows-1252 messages and leaves UTF-8 messages as they are before
    // escaping.
    std::fprintf(stderr, "dodari-pak: %s\n", terminalText(message).c_str());
    return kExitFailed;
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "dodari-pak: info: %s\nusage: dodari-pak\n%s", message.c_str(), kInfoUsage);
    return kExitUsage;
}

std::string shown(const std::string& cp1252)
{
    // This does not escape anything. Escaping happens when the lines are printed, and the JSON
    // dump replaces invalid UTF-8 itself.
    return utf8FromCp1252(cp1252);
}

// A float as the shortest decimal that reads back as the same float, so 0.1f shows as 0.1.
double number(float f)
{
    // Infinities and NaN are reported as 0, so every value stays an ordinary number.
    if (!std::isfinite(f))
        return 0.0;
    char text[32];
    // std::to_chars without a precision writes the shortest text that reads back as the same
    // float. 0.1f gives "0.1", and strtod then yields the double 0.1 instead of 0.100000001490116.
    // Thirty-two bytes hold any such text and the terminator.
    const auto end = std::to_chars(text, text + sizeof text, f).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

Json vec(const TVector3& v)
{
    return Json::array({number(v.x), number(v.y), number(v.z)});
}

std::string text(const TVector3& v)
{
    char out[96];
    // %g keeps six significant digits. For example (12.5, 0, -3) prints as "(12.5, 0, -3)".
    std::snprintf(out, sizeof out, "(%g, %g, %g)", number(v.x), number(v.y), number(v.z));
    return out;
}

// Counts the entries under a folder at any depth. A child that is an entry counts as one and is
// not descended into.
std::size_t entriesBelow(const TreeNode& node)
{
    std::size_t n = 0;
    for (const auto& child : node.children)
        n += child->isEntry() ? 1 : entriesBelow(*child);
    return n;
}

// --- any entry: where its bytes come from ------------------------------------------------------

EntryReport entryReport(Catalogue& catalogue, const TreeNode* node, const InfoOptions&)
{
    // A folder path gets only its count of entries. The storage facts below apply to entries only.
    EntryReport r;
    const std::string path = shown(Catalogue::GetNodePath(node));
    if (!node->isEntry()) {
        const std::size_t below = entriesBelow(*node);
        r.json = {{"kind", "folder"}, {"path", path}, {"entries_below", below}};
        r.lines = {"Path: " + path, "Kind: folder", "Entries below: " + std::to_string(below)};
        return r;
    }
    const TOrvNode& rec = *node->data;
    // This is empty when no loose file stands for the entry.
    const std::string loose = looseFileFor(catalogue, node);
    r.json = {{"kind", "entry"}, {"path", path}};
    r.lines = {"Path: " + path, "Kind: entry"};
    // An entry with no archive is a loose file of the user. An empty loose path then means the
    // file has gone from disk since the catalogue was built.
    if (rec.archive.empty()) {
        r.json["archive"] = nullptr;
        r.json["user_file"] = loose;
        r.lines.push_back("Archive: user file");
        r.lines.push_back("File: " + (loose.empty() ? std::string("(no longer on disk)") : loose));
        return r;
    }
    r.json["archive"] = rec.archive;
    r.json["offset"] = rec.offset;
    r.json["stored_size"] = rec.storedSize;
    r.json["uncompressed_size"] = rec.uncompressedSize;
    // Bit 0 of the flags is read as "imploded". The other flag bits are not reported.
    r.json["imploded"] = (rec.flags & 1) != 0;
    // null rather than an empty string when no loose file overrides the entry.
    r.json["loose_file"] = loose.empty() ? Json(nullptr) : Json(loose);
    r.lines.push_back("Archive: " + rec.archive);
    r.lines.push_back("Offset: " + std::to_string(rec.offset));
    r.lines.push_back("Stored size: " + std::to_string(rec.storedSize) + " bytes");
    r.lines.push_back("Uncompressed size: " + std::to_string(rec.uncompressedSize) + " bytes");
    r.lines.push_back(std::string("Imploded: ") + ((rec.flags & 1) ? "yes" : "no"));
    r.lines.push_back("Overridden by a loose file: " + (loose.empty() ? std::string("no") : "yes: " + loose));
    return r;
}

// --- levels -------------------------------------------------------------------------------

EntryReport levelReport(Catalogue& catalogue, const TreeNode* node, const InfoOptions& options)
{
    // Any of the level's three files gives the same level name. A missing file throws, and cmdInfo
    // turns that into exit code 1.
    const std::string name = LevelNameFromPath(Catalogue::GetNodePath(node));
    const TLevelNodes nodes = FindLevelNodes(catalogue, name);
    if (!nodes.complete())
        throw std::runtime_error("level " + shown(name) + ": missing " + shown(nodes.missing()));
    const TLevelFiles files = ReadLevelFiles(catalogue, nodes);

    TTextureNames textureNames(&catalogue);
    TOrv_Level level;
    // The vertex limit from --vertex-limit shapes the octree that is summarised below.
    level.Load(files, {.catalogue = &catalogue, .textures = &textureNames, .vertexLimit = options.vertexLimit});
    const TLevelRecords& rec = level.records;

    Json textures = Json::array();
    // Maps a texture id to its handle, where a handle of 0 means the texture is not in the
    // catalogue. For a repeated id, emplace keeps the first handle.
    std::unordered_map<std::int32_t, std::uint32_t> handleById;
    for (const TOrvTexture& t : rec.textures) {
        textures.push_back({{"id", t.id}, {"path", shown(t.path())}, {"found", t.handle != 0}});
        handleById.emplace(t.id, t.handle);
    }

    // A face whose texture id is not in the table counts as both unmatched and without texture. A
    // face whose id is listed with handle 0 counts only as without texture.
    std::size_t quads = 0, triangles = 0, translucent = 0, untextured = 0, unmatched = 0, total = 0;
    for (const TOrv_Scene_Info& cell : rec.cells)
        for (const TOrvFace& f : cell.faces) {
            ++total;
            (f.isQuad() ? quads : triangles)++;
            // Any non-zero transparency counts as translucent.
            if (f.transparency != 0.0f)
                ++translucent;
            const auto t = handleById.find(f.textureId);
            if (t == handleById.end())
                ++unmatched;
            if (t == handleById.end() || t->second == 0)
                ++untextured;
        }

    // The object another one hangs on (ATTACH), by name.
    auto hostOf = [&](const TLevelObject& o) -> Json {
        // The host is found by comparing each object's script, as an IObjectOwner, with the
        // attached object's host pointer. The result is null when the object is not attached or
        // its host is not a placed object.
        if (!o.script->object.attached)
            return nullptr;
        for (const TLevelObject& h : level.levelObjects)
            if (static_cast<const IObjectOwner*>(h.script.get()) == o.script->object.host)
                return shown(h.name);
        return nullptr;
    };
    Json objects = Json::array();
    // mesh is null for an object whose model did not load.
    for (const TLevelObject& o : level.levelObjects)
        objects.push_back({{"name", shown(o.name)},
                           {"script", shown(o.scriptPath)},
                           {"position", vec(o.script->position)},
                           {"angles", vec(o.script->angles)},
                           {"mesh", o.script->object.loaded ? Json(shown(o.script->object.filePath)) : Json(nullptr)},
                           {"attached_to", hostOf(o)}});

    std::size_t leaves = 0, maxVertices = 0, opaque = 0, translucentBatches = 0;
    int depth = 0;
    // Only leaves are counted, meaning cubes that are not subdivided. A leaf without vertex arrays
    // still counts as a leaf and depth, but adds no batches.
    level.octree->ForEachCube([&](const TOctreeCube& c) {
        if (c.subdivided)
            return;
        ++leaves;
        depth = std::max(depth, c.depth);
        if (c.arrays) {
            maxVertices = std::max(maxVertices, c.arrays->vertexCount());
            opaque += c.arrays->opaque.size();
            translucentBatches += c.arrays->translucent.size();
        }
    });

    EntryReport r;
    // The JSON carries more than the readable lines, such as texture "found" flags, unmatched
    // texture ids, missing colours, and each object's mesh and host.
    r.json = {
        {"kind", "level"},
        {"name", shown(level.name)},
        {"files", {{"dlf", shown(files.dlfPath)}, {"llf", shown(files.llfPath)}, {"fts", shown(files.ftsPath)}}},
        {"cells", {rec.body.cellsX, rec.body.cellsZ}},
        {"textures", textures},
        {"faces",
         {{"total", total},
          {"quads", quads},
          {"triangles", triangles},
          {"translucent", translucent},
          {"without_texture", untextured},
          {"unmatched_texture_id", unmatched}}},
        {"colours", {{"in_file", rec.colours.size()}, {"used", level.coloursUsed}, {"missing", level.coloursMissing}}},
        {"start", vec(rec.body.start)},
        {"offset", vec(rec.body.offset)},
        {"anchors", rec.anchors.size()},
        {"portals", rec.body.portalCount},
        {"rooms", rec.body.roomCount},
        {"placed_objects", rec.placedObjects.size()},
        {"objects", objects},
        {"octree",
         {{"vertex_limit", level.octree->vertexLimit},
          {"leaves", leaves},
          {"depth", depth},
          {"max_leaf_vertices", maxVertices},
          {"opaque_batches", opaque},
          {"translucent_batches", translucentBatches}}},
        {"problems", level.problems},
    };

    auto& l = r.lines;
    l.push_back("Level: " + shown(level.name));
    l.push_back("Files: " + shown(files.dlfPath) + ", " + shown(files.llfPath) + ", " + shown(files.ftsPath));
    l.push_back("Cells: " + std::to_string(rec.body.cellsX) + " x " + std::to_string(rec.body.cellsZ));
    l.push_back("Textures: " + std::to_string(rec.textures.size()));
    for (const TOrvTexture& t : rec.textures)
        l.push_back("  " + std::to_string(t.id) + "  " + shown(t.path()) + (t.handle ? "" : "  (not in the catalogue)"));
    l.push_back("Faces: " + std::to_string(total) + " (" + std::to_string(quads) + " quads, " +
                std::to_string(triangles) + " triangles), " + std::to_string(translucent) + " translucent, " +
                std::to_string(untextured) + " without texture");
    l.push_back("Vertex colours: " + std::to_string(rec.colours.size()) + " in the file, " +
                std::to_string(level.coloursUsed) + " used");
    l.push_back("Start: " + text(rec.body.start) + "  offset: " + text(rec.body.offset));
    l.push_back("Anchors: " + std::to_string(rec.anchors.size()) + "  portals: " + std::to_string(rec.body.portalCount) +
                "  rooms: " + std::to_string(rec.body.roomCount));
    l.push_back("Placed objects: " + std::to_string(rec.placedObjects.size()) + ", with a script: " +
                std::to_string(level.levelObjects.size()));
    for (const TLevelObject& o : level.levelObjects)
        l.push_back("  " + shown(o.name) + "  " + shown(o.scriptPath) + "  at " + text(o.script->position) +
                    "  angles " + text(o.script->angles));
    l.push_back("Octree: vertex limit " + std::to_string(level.octree->vertexLimit) + ", " + std::to_string(leaves) +
                " leaves, depth " + std::to_string(depth) + ", at most " + std::to_string(maxVertices) +
                " vertices in a leaf, " + std::to_string(opaque) + " opaque and " +
                std::to_string(translucentBatches) + " translucent batches");
    for (const std::string& p : level.problems)
        l.push_back("Problem: " + shown(p));
    return r;
}

// The kinds with a report of their own, tried in order; anything else gets entryReport.
struct InfoKind {
    // The name of the kind. Only the table reads it, and the report does not.
    const char* kind;
    // Given the entry's catalogue path, and asked only for entries, never for folders.
    std::function<bool(const std::string& path)> matches;
    // Builds the report. It may throw, which cmdInfo reports as a failure.
    std::function<EntryReport(Catalogue&, const TreeNode*, const InfoOptions&)> report;
};

// A function-local static, so the table is built once on first use. The first kind whose test
// matches wins.
const std::vector<InfoKind>& infoKinds()
{
    static const std::vector<InfoKind> kinds = {
        {"level", IsLevelFilePath, levelReport},
    };
    return kinds;
}

} // namespace

// Parses the options, loads the catalogue and prints the matching report. It returns 0, 1 on a
// failure, or 2 for wrong usage.
int cmdInfo(const std::vector<std::string>& args)
{
    InfoOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            options.json = true;
        } else if (args[i] == "--vertex-limit") {
            if (i + 1 == args.size())
                return usage("--vertex-limit needs a number");
            const std::string& v = args[++i];
            long long n = 0;
            // The whole argument must parse as an integer within the limits. "12x" is rejected
            // because parsing stops at the x, and "-1" or "99999999999" fail the range check.
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size() || n < MinVertexLimit || n > MaxVertexLimit)
                return usage("--vertex-limit needs a number from " + std::to_string(MinVertexLimit) + " to " +
                             std::to_string(MaxVertexLimit) + ", not " + v);
            options.vertexLimit = static_cast<std::int32_t>(n);
        } else if (args[i].rfind("--", 0) == 0) {
            return usage("unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty() || positional.size() > 2)
        return usage("give the game folder (or set DODARI_GAME_DIR) and one entry path");
    const std::string gameDir =
        positional.size() == 2 ? positional[0] : discoverGameDir([] { return std::string(); });
    if (gameDir.empty())
        return usage("no game folder given, and none found (set DODARI_GAME_DIR)");
    std::error_code ec;
    if (!std::filesystem::is_directory(gameDir, ec))
        return fail(gameDir + ": not a folder");

    Catalogue catalogue;
    // Passing no progress object keeps stderr quiet while loading. Load failures are only warnings
    // here and do not change the exit code.
    for (const ArchiveFailure& f : catalogue.LoadCatalogue(gameDir, {}, nullptr))
        std::fprintf(stderr, "dodari-pak: warning: %s\n", terminalText(f.message).c_str());
    const std::string entry = catalogueArgument(positional.back());
    // This may find a folder as well as an entry. Folders fall through to entryReport.
    const TreeNode* node = catalogue.FindTreeNode(entry);
    if (!node)
        return fail(gameDir + ": no entry " + positional.back());
    // Models and animations: the export library's facts.
    if (node->isEntry() && isModelInfoEntry(node->text)) {
        // This branch runs before the kind table, so the table is never reached for FTL and TEA
        // entries.
        try {
            const std::vector<std::uint8_t> bytes = ReadEntryData(catalogue, node);
            return printModelInfo(bytes, Catalogue::GetNodePath(node), options.json);
        } catch (const std::exception& e) {
            return fail(shown(e.what()));
        }
    }

    EntryReport report;
    try {
        const std::string path = Catalogue::GetNodePath(node);
        const auto kinds = infoKinds();
        // Folders never match a kind, because the predicate checks isEntry first.
        const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                       [&](const InfoKind& k) { return node->isEntry() && k.matches(path); });
        report = kind != kinds.end() ? kind->report(catalogue, node, options) : entryReport(catalogue, node, options);
    } catch (const std::exception& e) {
        return fail(shown(e.what()));
    }
    if (options.json) {
        // Indented by two spaces, with non-ASCII text left as UTF-8. The replace handler
        // substitutes invalid UTF-8 instead of throwing.
        std::printf("%s\n", report.json.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    } else {
        // Each line is escaped for the terminal only here.
        for (const std::string& line : report.lines)
            std::printf("%s\n", printable(line).c_str());
    }
    // The flush reports a failed write to standard output as exit code 1.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

} // namespace dodari::pak
