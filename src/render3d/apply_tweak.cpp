#include "render3d/apply_tweak.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "render3d/file_name_text.h"
#include "render3d/t3d_object.h"
#include "render3d/text_util.h"

namespace dodari {

namespace {

// Exact-name look-ups (the last match wins). Unlike the object's own look-ups they do not fall
// back to the first record: merging on an unrelated selection or junction would tear the mesh.
template <class Record>
const Record* LastNamed(const std::vector<Record>& records, const std::string& upperName)
{
    const Record* found = nullptr;
    for (const Record& r : records)
        if (UpperAscii(r.Name()) == upperName)
            found = &r;
    return found;
}

const TFtlNamedPoint* Junction(const TFtlModel& model, const std::string& name)
{
    const TFtlNamedPoint* p = LastNamed(model.namedPoints, name);
    return p && model.ValidVertex(p->vertex) ? p : nullptr;
}

std::string TextureKey(const TFtlTextureName& texture) { return UpperAscii(ChangeFileExt(texture.Text(), "")); }

bool InSet(const std::vector<char>& set, std::int64_t i)
{
    return i >= 0 && i < static_cast<std::int64_t>(set.size()) && set[static_cast<std::size_t>(i)];
}

std::int32_t Mapped(const std::vector<std::int32_t>& map, std::int64_t i)
{
    return i >= 0 && i < static_cast<std::int64_t>(map.size()) ? map[static_cast<std::size_t>(i)] : -1;
}

bool AllCornersIn(const TFtlFace& f, const std::vector<char>& set)
{
    return InSet(set, f.vid[0]) && InSet(set, f.vid[1]) && InSet(set, f.vid[2]);
}

// The face through the vertex and texture maps; false when a corner is gone or cannot be stored
// in a face's 16-bit corner.
bool MapFace(const TFtlFace& f, const std::vector<std::int32_t>& vertexMap, const std::vector<std::int32_t>& textureMap,
             TFtlFace& out)
{
    out = f;
    for (std::size_t c = 0; c < 3; ++c) {
        const std::int32_t n = Mapped(vertexMap, f.vid[c]);
        if (n < 0 || n > std::numeric_limits<std::uint16_t>::max())
            return false;
        out.vid[c] = static_cast<std::uint16_t>(n);
    }
    if (f.texid != -1) {
        const std::int32_t t = Mapped(textureMap, f.texid);
        out.texid = t >= 0 && t <= std::numeric_limits<std::int16_t>::max() ? static_cast<std::int16_t>(t) : -1;
    }
    return true;
}

} // namespace

std::string TweakPath(const T3DObject& host, const std::string& file)
{
    return ExtractFilePath(host.filePath) + "TWEAKS\\" + ChangeFileExt(file, ".FTL");
}

bool ApplyTweak(T3DObject& host, const std::string& part, const std::string& file, TEntryCache* cache,
                Catalogue& catalogue)
{
    if (!host.loaded)
        return false;
    const std::string path = TweakPath(host, file);
    std::vector<std::uint8_t> bytes;
    const auto cached = cache ? cache->find(path) : TEntryCache::iterator();
    if (cache && cached != cache->end() && cached->second) {
        bytes = *cached->second;
    } else {
        TreeNode* node = catalogue.FindNodeByPath(path);
        if (!node)
            return false;
        bytes = ReadEntryData(catalogue, node);
        if (cache)
            (*cache)[path] = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    }
    ApplyTweakBytes(host, part, bytes, path);
    return true;
}

void ApplyTweakBytes(T3DObject& host, const std::string& part, const std::vector<std::uint8_t>& donorBytes,
                     const std::string& path)
{
    const std::string partKey = UpperAscii(part);
    T3DObject donor;
    donor.LoadFromStream(donorBytes, path);
    donor.Prepare();
    TFtlModel& hm = host.mesh;
    TFtlModel& dm = donor.mesh;

    // Alignment on the junction between the part and the body.
    TVector3 shift;
    if (partKey == "HEAD" || partKey == "LEGGINGS") {
        const std::string name = partKey == "HEAD" ? "HEAD2CHEST" : "CHEST2LEGGINGS";
        const TFtlNamedPoint* hp = Junction(hm, name);
        const TFtlNamedPoint* dp = Junction(dm, name);
        if (hp && dp)
            shift = VecSub(hm.vertices[static_cast<std::size_t>(hp->vertex)].position,
                           dm.vertices[static_cast<std::size_t>(dp->vertex)].position);
    } else {
        for (const char* name : {"HEAD2CHEST", "CHEST2LEGGINGS"}) {
            const TFtlNamedPoint* hp = Junction(hm, name);
            const TFtlNamedPoint* dp = Junction(dm, name);
            if (hp && dp)
                hm.vertices[static_cast<std::size_t>(hp->vertex)] = dm.vertices[static_cast<std::size_t>(dp->vertex)];
        }
    }
    if (!VecIsZero(shift))
        for (TFtlVertex& v : dm.vertices)
            v.position = VecAdd(v.position, shift);

    // The part's vertices: counted, so that taking out an index removes one occurrence of it.
    const std::size_t hostVertexCount = hm.vertices.size();
    const std::size_t donorVertexCount = dm.vertices.size();
    std::vector<std::int32_t> removeCount(hostVertexCount, 0);
    if (const TFtlSelection* s = LastNamed(hm.selections, partKey))
        for (std::int32_t i : s->indices)
            if (hm.ValidVertex(i))
                ++removeCount[static_cast<std::size_t>(i)];
    auto takeOut = [&](const std::string& name) {
        if (const TFtlSelection* s = LastNamed(hm.selections, name))
            for (std::int32_t i : s->indices)
                if (hm.ValidVertex(i) && removeCount[static_cast<std::size_t>(i)] > 0)
                    --removeCount[static_cast<std::size_t>(i)];
    };
    // The parts that keep their vertices out of the removal: the body keeps the junctions it
    // shares with the part, so they must not also take in the donor's copies of those junctions.
    const std::vector<std::string> keepers =
        partKey != "CHEST" ? std::vector<std::string>{"CHEST"} : std::vector<std::string>{"HEAD", "LEGGINGS"};
    for (const std::string& keeper : keepers)
        takeOut(keeper);
    std::vector<char> removeVertices(hostVertexCount, 0);
    for (std::size_t i = 0; i < hostVertexCount; ++i)
        removeVertices[i] = removeCount[i] > 0;
    std::vector<char> addVertices(donorVertexCount, 0);
    if (const TFtlSelection* s = LastNamed(dm.selections, partKey))
        for (std::int32_t i : s->indices)
            if (dm.ValidVertex(i))
                addVertices[static_cast<std::size_t>(i)] = 1;

    // Textures of both models, one entry per key.
    std::vector<std::string> mergedTextures;
    std::unordered_map<std::string, std::int32_t> textureIndex;
    auto mapTextures = [&](const std::vector<TFtlTextureName>& textures) {
        std::vector<std::int32_t> map;
        map.reserve(textures.size());
        for (const TFtlTextureName& t : textures) {
            const std::string key = TextureKey(t);
            auto [it, added] = textureIndex.try_emplace(key, static_cast<std::int32_t>(mergedTextures.size()));
            if (added)
                mergedTextures.push_back(key);
            map.push_back(it->second);
        }
        return map;
    };
    const std::vector<std::int32_t> hostTextureMap = mapTextures(hm.textures);
    const std::vector<std::int32_t> donorTextureMap = mapTextures(dm.textures);

    // New vertices: the host's that stay, the donor's part, then the donor's named points for
    // host named points that lost their vertex.
    std::vector<TFtlVertex> vertices;
    vertices.reserve(hostVertexCount + donorVertexCount);
    std::vector<std::int32_t> hostMap(hostVertexCount, -1);
    std::vector<std::int32_t> donorMap(donorVertexCount, -1);
    for (std::size_t i = 0; i < hostVertexCount; ++i)
        if (!removeVertices[i]) {
            hostMap[i] = static_cast<std::int32_t>(vertices.size());
            vertices.push_back(hm.vertices[i]);
        }
    for (std::size_t i = 0; i < donorVertexCount; ++i)
        if (addVertices[i]) {
            donorMap[i] = static_cast<std::int32_t>(vertices.size());
            vertices.push_back(dm.vertices[i]);
        }
    for (const TFtlNamedPoint& np : hm.namedPoints) {
        if (Mapped(hostMap, np.vertex) != -1)
            continue;
        // A donor vertex already taken with the part is reused: a second copy would be left over
        // by every later merge, so the mesh would grow each time the same part is applied.
        if (const TFtlNamedPoint* dp = Junction(dm, UpperAscii(np.Name()));
            dp && donorMap[static_cast<std::size_t>(dp->vertex)] == -1) {
            donorMap[static_cast<std::size_t>(dp->vertex)] = static_cast<std::int32_t>(vertices.size());
            vertices.push_back(dm.vertices[static_cast<std::size_t>(dp->vertex)]);
        }
    }

    // New faces.
    std::vector<TFtlFace> faces;
    faces.reserve(hm.faces.size() + dm.faces.size());
    TFtlFace mapped;
    for (const TFtlFace& f : hm.faces)
        if (!AllCornersIn(f, removeVertices) && MapFace(f, hostMap, hostTextureMap, mapped))
            faces.push_back(mapped);
    for (const TFtlFace& f : dm.faces)
        if (AllCornersIn(f, addVertices) && MapFace(f, donorMap, donorTextureMap, mapped))
            faces.push_back(mapped);

    std::vector<TFtlVertex> savedOrigins;
    savedOrigins.reserve(hm.groups.size());
    for (const TFtlGroup& g : hm.groups)
        savedOrigins.push_back(hm.ValidVertex(g.origin) ? hm.vertices[static_cast<std::size_t>(g.origin)] : TFtlVertex{});
    hm.vertices = std::move(vertices);
    hm.faces = std::move(faces);

    auto hostIndices = [&](const std::vector<std::int32_t>& indices) {
        std::vector<std::int32_t> list;
        list.reserve(indices.size());
        for (std::int32_t i : indices) {
            const std::int32_t n = InSet(removeVertices, i) ? -1 : Mapped(hostMap, i);
            if (n >= 0)
                list.push_back(n);
        }
        return list;
    };
    auto appendDonorIndices = [&](std::vector<std::int32_t>& list, const std::vector<std::int32_t>& indices) {
        for (std::int32_t i : indices)
            if (InSet(addVertices, i) && donorMap[static_cast<std::size_t>(i)] >= 0)
                list.push_back(donorMap[static_cast<std::size_t>(i)]);
    };

    // Groups keep their own records; their lists and origins follow the new vertices.
    for (std::size_t g = 0; g < hm.groups.size(); ++g) {
        TFtlGroup& group = hm.groups[g];
        std::vector<std::int32_t> list = hostIndices(group.indices);
        const bool kept = !list.empty();
        const TFtlGroup* donorGroup = LastNamed(dm.groups, UpperAscii(group.Name()));
        std::int32_t origin = -1;
        if (kept && Mapped(hostMap, group.origin) >= 0)
            origin = Mapped(hostMap, group.origin);
        else if (kept && donorGroup && Mapped(donorMap, donorGroup->origin) >= 0)
            origin = Mapped(donorMap, donorGroup->origin);
        if (donorGroup)
            appendDonorIndices(list, donorGroup->indices);
        if (origin < 0) {
            const TVector3 p = savedOrigins[g].position;
            for (std::size_t i = 0; i < hm.vertices.size() && origin < 0; ++i) {
                const TVector3& q = hm.vertices[i].position;
                if (q.x == p.x && q.y == p.y && q.z == p.z)
                    origin = static_cast<std::int32_t>(i);
            }
            if (origin < 0) {
                origin = static_cast<std::int32_t>(hm.vertices.size());
                hm.vertices.push_back(savedOrigins[g]);
            }
        }
        group.indices = std::move(list);
        group.origin = origin;
    }

    // A keeper takes in none of the donor's vertices. In a donor naming several parts, its part
    // shares its junction vertices with the keeper; taken into the host's keeper, such a copy
    // would be kept out of every later removal and the mesh would grow on each repeat.
    for (TFtlSelection& selection : hm.selections) {
        std::vector<std::int32_t> list = hostIndices(selection.indices);
        const std::string name = UpperAscii(selection.Name());
        const bool keeper = std::find(keepers.begin(), keepers.end(), name) != keepers.end();
        if (const TFtlSelection* donorSelection = keeper ? nullptr : LastNamed(dm.selections, name))
            appendDonorIndices(list, donorSelection->indices);
        selection.indices = std::move(list);
    }

    for (TFtlNamedPoint& np : hm.namedPoints) {
        std::int32_t n = Mapped(hostMap, np.vertex);
        if (n == -1)
            if (const TFtlNamedPoint* dp = Junction(dm, UpperAscii(np.Name())))
                n = donorMap[static_cast<std::size_t>(dp->vertex)];
        np.vertex = n;
    }

    // Only textures some face uses survive, renumbered in order.
    std::vector<std::int32_t> renumber(mergedTextures.size(), -1);
    for (const TFtlFace& f : hm.faces)
        if (f.texid >= 0)
            renumber[static_cast<std::size_t>(f.texid)] = 0;
    std::vector<TFtlTextureName> textures;
    for (std::size_t t = 0; t < mergedTextures.size(); ++t)
        if (renumber[t] == 0) {
            renumber[t] = static_cast<std::int32_t>(textures.size());
            TFtlTextureName name;
            name.SetText(mergedTextures[t] + ".BMP");
            textures.push_back(name);
        }
    for (TFtlFace& f : hm.faces)
        if (f.texid >= 0)
            f.texid = static_cast<std::int16_t>(renumber[static_cast<std::size_t>(f.texid)]);
    hm.textures = std::move(textures);

    host.ResetPose();
    host.ResolveAttachments();
    host.MapAttachmentGroups();
}

} // namespace dodari
