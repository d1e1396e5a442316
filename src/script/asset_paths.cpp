/*
 * Turns the names carried by script tokens into catalogue paths and looks them up. The name
 * helpers strip quotes, brackets and doubled backslashes, and the path builders put a folder and
 * an extension around the name. resolveSoundPath tries two direct sound paths, then reads an
 * ambiance entry's bytes through ambianceTarget and checks the path stored there.
 */
#include "script/asset_paths.h"

#include "archive/catalogue.h"
#include "archive/entry_reader.h"

namespace dodari {

namespace {

// The offset of an ambiance entry's sound path.
constexpr std::size_t kAmbiancePathOffset = 12;

// Each quote is removed only if present, so an unbalanced token such as "a loses just its leading
// quote.
std::string_view withoutQuotes(std::string_view token)
{
    if (token.starts_with('"'))
        token.remove_prefix(1);
    if (token.ends_with('"'))
        token.remove_suffix(1);
    return token;
}

} // namespace

std::string assetName(std::string_view token)
{
    const std::string_view name = withoutQuotes(token);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        out.push_back(name[i]);
        // Only the second backslash of a pair is skipped, so three backslashes become two: the
        // first pair collapses to one and the third is copied.
        if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '\\')
            ++i;
    }
    return out;
}

std::string joinAssetPath(std::string_view folder, std::string_view name)
{
    // Only one backslash is dropped: folder "A\" and name "\B" give "A\B".
    if (name.starts_with('\\') && folder.ends_with('\\'))
        folder.remove_suffix(1);
    std::string out(folder);
    out.append(name);
    return out;
}

std::string textKey(std::string_view token)
{
    // Brackets are trimmed from both ends in any number and order, so "[[x]]" gives "x"; inner
    // brackets stay.
    while (!token.empty() && (token.front() == '[' || token.front() == ']'))
        token.remove_prefix(1);
    while (!token.empty() && (token.back() == '[' || token.back() == ']'))
        token.remove_suffix(1);
    return std::string(token);
}

std::string soundName(std::string_view token)
{
    std::string_view name = withoutQuotes(token);
    if (name.starts_with('\\'))
        name.remove_prefix(1);
    return std::string(name);
}

std::string itemScriptPath(std::string_view name)
{
    return joinAssetPath(kItemsFolder, name) + ".asl";
}

std::string itemIconPath(std::string_view name)
{
    return joinAssetPath(kItemsFolder, name) + "[Icon].bmp";
}

std::string inventoryPicturePath(std::string_view name)
{
    return joinAssetPath(kInventoryFolder, name) + ".bmp";
}

std::vector<std::string> texturePaths(std::string_view name)
{
    const std::string base = joinAssetPath(kTexturesFolder, name);
    return {base + ".bmp", base + ".jpg"};
}

std::string speechPath(std::string_view key, int n)
{
    std::string path = kSpeechFolder + std::string(key);
    // n = 1 adds no number, so key "hello" gives SPEECH\english\hello.wav for n = 1 and
    // SPEECH\english\hello2.wav for n = 2.
    if (n >= 2)
        path += std::to_string(n);
    return path + ".wav";
}

const TreeNode* findEntry(Catalogue& catalogue, const std::string& path)
{
    const TreeNode* node = catalogue.FindNodeByPath(path);
    // A path that leads to a folder node counts as no entry.
    return node && node->isEntry() ? node : nullptr;
}

std::optional<std::string> ambianceTarget(std::string_view bytes)
{
    if (bytes.size() <= kAmbiancePathOffset)
        return std::nullopt;
    std::string_view text = bytes.substr(kAmbiancePathOffset);
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::optional<std::string> resolveSoundPath(Catalogue& catalogue, std::string_view token)
{
    const std::string name = soundName(token);
    if (name.empty())
        return std::nullopt;
    // SFX is tried before speech, so a name present in both resolves to the SFX file.
    for (const std::string& path : {"SFX\\" + name + ".wav", kSpeechFolder + name + ".wav"})
        if (findEntry(catalogue, path))
            return path;
    const TreeNode* ambiance = findEntry(catalogue, "SFX\\AMBIANCE\\" + name + ".amb");
    if (!ambiance)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes = ReadEntryData(catalogue, ambiance);
    const std::optional<std::string> target =
        ambianceTarget(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The stored path is used as it stands, with no extension added, and must name an existing
    // entry.
    if (!target || !findEntry(catalogue, *target))
        return std::nullopt;
    return target;
}

} // namespace dodari
