/*
 * Builds the JSON facts shown for an FTL model or a TEA animation. EntryModelInfo picks the reader
 * by the entry's extension, appends the reader's problems to the caller's list and hands the
 * result to ModelInfo or AnimationInfo, which only count and collect what was read. Every name and
 * path passes through utf8FromCp1252 on its way into the JSON, so the output strings are UTF-8.
 */
#include "export/model_info.h"

#include <algorithm>
#include <stdexcept>

#include "export/animation_export.h"
#include "platform/cp1252.h"
#include "render3d/ftl_reader.h"
#include "render3d/tea_reader.h"
#include "render3d/text_util.h"

namespace dodari {

nlohmann::json ModelInfo(const TFtlModel& model)
{
    nlohmann::json textures = nlohmann::json::array();
    for (const TFtlTextureName& t : model.textures)
        textures.push_back(utf8FromCp1252(t.Text()));
    nlohmann::json groups = nlohmann::json::array();
    for (const TFtlGroup& g : model.groups)
        groups.push_back({{"name", utf8FromCp1252(g.Name())}, {"vertices", g.indices.size()}});
    nlohmann::json selections = nlohmann::json::array();
    for (const TFtlSelection& s : model.selections)
        selections.push_back({{"name", utf8FromCp1252(s.Name())}, {"vertices", s.indices.size()}});
    nlohmann::json points = nlohmann::json::array();
    for (const TFtlNamedPoint& p : model.namedPoints)
        points.push_back(utf8FromCp1252(p.Name()));

    // Both bounds start at zero so a model without vertices reports [0, 0, 0] twice. The first
    // vertex overwrites them instead of being compared, so a model lying wholly at positive x
    // keeps no false zero minimum: vertices at x = 2 and x = 5 give min 2 and max 5.
    std::array<float, 3> lo{0, 0, 0}, hi{0, 0, 0};
    for (std::size_t i = 0; i < model.vertices.size(); ++i) {
        const TVector3& p = model.vertices[i].position;
        const std::array<float, 3> v{p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = i == 0 ? v[k] : std::min(lo[k], v[k]);
            hi[k] = i == 0 ? v[k] : std::max(hi[k], v[k]);
        }
    }
    return {{"kind", "model"},
            {"vertices", model.vertices.size()},
            {"faces", model.faces.size()},
            {"textures", std::move(textures)},
            {"groups", std::move(groups)},
            {"selections", std::move(selections)},
            {"points", std::move(points)},
            {"bounds", {{"min", lo}, {"max", hi}}}};
}

nlohmann::json AnimationInfo(const TTeaFile& animation)
{
    nlohmann::json sounds = nlohmann::json::array();
    for (const TTeaKeyRecord& k : animation.keys) {
        if (!k.HasSound())
            continue;
        const std::string name = KeyFrameSoundName(k);
        // A linear search over the names gathered so far keeps each sound once, in the order of
        // the first key frame that uses it.
        if (std::find(sounds.begin(), sounds.end(), name) == sounds.end())
            sounds.push_back(name);
    }
    return {{"kind", "animation"},
            {"groups", animation.header.groupCount},
            {"frames", animation.header.frameCount},
            {"key_frames", animation.keys.size()},
            {"sounds", std::move(sounds)}};
}

nlohmann::json EntryModelInfo(std::span<const std::uint8_t> bytes, const std::string& path,
                              std::vector<std::string>& problems)
{
    std::string ext;
    // The extension runs from the last dot, dot included, and is upper-cased, so "x\\a.ftl" gives
    // ".FTL". A path without a dot leaves it empty and reaches the final throw.
    if (const auto dot = path.rfind('.'); dot != std::string::npos)
        ext = UpperAscii(path.substr(dot));
    if (ext == ".FTL") {
        FtlReadResult r = ReadFtl(bytes, path);
        // The reader's problems are appended before the identity check, so the caller keeps them
        // even when the throw follows.
        problems.insert(problems.end(), r.problems.begin(), r.problems.end());
        if (!r.model.HasIdentity())
            throw std::invalid_argument(utf8FromCp1252(path) + ": not an FTL model (no \"FTL\" identity)");
        return ModelInfo(r.model);
    }
    if (ext == ".TEA") {
        TeaReadResult r = ReadTea(bytes, path, false);
        problems.insert(problems.end(), r.problems.begin(), r.problems.end());
        return AnimationInfo(r.file);
    }
    throw std::invalid_argument(utf8FromCp1252(path) + ": not a model (FTL) or animation (TEA)");
}

} // namespace dodari
