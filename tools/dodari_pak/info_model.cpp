/*
 * Describes FTL models and TEA animations for the info subcommand. It takes the JSON object that
 * EntryModelInfo builds from the entry's bytes and prints it either as is or as readable lines.
 * Problems the reader reports become warnings on standard error. An invalid_argument from the
 * reader ends the command with exit code 1, and other exceptions pass to the caller.
 */
#include "info_model.h"

#include "command_args.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "export/model_info.h"
#include "platform/cp1252.h"
#include "render3d/file_name_text.h"

namespace dodari {

namespace {

// Floats go through std::to_string, which prints six decimals (1.5 becomes "1.500000"). Other
// values are dumped as JSON, so integers print plainly and strings keep their quotes.
std::string number(const nlohmann::json& v)
{
    return v.is_number_float() ? std::to_string(v.get<double>()) : v.dump();
}

void printNamedCounts(const char* title, const nlohmann::json& list)
{
    // Prints the count first, then one indented line per item with its name and its vertex count.
    std::printf("%s: %zu\n", title, list.size());
    for (const auto& item : list)
        std::printf("  %s (%s vertices)\n", printable(item["name"].get<std::string>()).c_str(), item["vertices"].dump().c_str());
}

void printNames(const char* title, const nlohmann::json& list)
{
    // Prints the count, then each name on its own line.
    std::printf("%s: %zu\n", title, list.size());
    for (const auto& item : list)
        std::printf("  %s\n", printable(item.get<std::string>()).c_str());
}

} // namespace

bool isModelInfoEntry(const std::string& path)
{
    // Compares the upper-cased extension, so ".ftl" and ".Tea" match as well.
    const std::string ext = UpperFileExt(path);
    return ext == ".FTL" || ext == ".TEA";
}

int printModelInfo(std::span<const std::uint8_t> bytes, const std::string& path, bool json)
{
    std::vector<std::string> problems;
    nlohmann::json info;
    try {
        // Only invalid_argument is caught here. Other exceptions from the reader reach the caller.
        info = EntryModelInfo(bytes, path, problems);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "dodari-pak: %s\n", terminalText(e.what()).c_str());
        return kExitFailed;
    }
    for (const std::string& p : problems)
        std::fprintf(stderr, "dodari-pak: warning: %s\n", terminalText(p).c_str());
    // With --json the object is printed whole, and no readable lines follow.
    if (json) {
        std::printf("%s\n", info.dump(2).c_str());
        return kExitOk;
    }
    const std::string shown = printable(utf8FromCp1252(path));
    // Any kind other than "model" is printed as an animation.
    if (info["kind"] == "model") {
        std::printf("%s: model, %s vertices, %s faces\n", shown.c_str(), info["vertices"].dump().c_str(),
                    info["faces"].dump().c_str());
        printNames("textures", info["textures"]);
        printNamedCounts("groups", info["groups"]);
        printNamedCounts("selections", info["selections"]);
        printNames("named points", info["points"]);
        // bounds.min and bounds.max are each indexed as three coordinates.
        const auto& lo = info["bounds"]["min"];
        const auto& hi = info["bounds"]["max"];
        std::printf("bounds: (%s, %s, %s) to (%s, %s, %s)\n", number(lo[0]).c_str(), number(lo[1]).c_str(),
                    number(lo[2]).c_str(), number(hi[0]).c_str(), number(hi[1]).c_str(), number(hi[2]).c_str());
    } else {
        std::printf("%s: animation, %s groups, %s frames, %s key frames\n", shown.c_str(), info["groups"].dump().c_str(),
                    info["frames"].dump().c_str(), info["key_frames"].dump().c_str());
        printNames("sounds", info["sounds"]);
    }
    return kExitOk;
}

} // namespace dodari
