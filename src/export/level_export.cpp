/*
 * Turns a loaded level into a .glb. LevelWriter first sorts every face into primitives keyed by
 * texture, transparency and, when baking, rounded colour. It then embeds the textures those
 * primitives use, writes one mesh holding all faces, and adds one node per placed object. The
 * calls must run in that order: writeTextures reads the keys collectFaces built, and writeFaces
 * reads the glTF texture indices writeTextures filled. Textures, dressed object meshes and the
 * buffer all live in one GltfDocument shared with a ModelExporter, and problems land in the
 * report's skipped list.
 */
#include "export/level_export.h"
#include "export/export_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "archive/catalogue.h"
#include "export/axis_mapping.h"
#include "export/dressed_object.h"
#include "export/face_blend.h"
#include "export/gltf_document.h"
#include "export/model_export.h"
#include "level/level_error.h"
#include "level/level_files.h"
#include "level/orv_level.h"
#include "level/texture_names.h"
#include "platform/cp1252.h"
#include "render3d/matrix4.h"
#include "render3d/scalar_math.h"
#include "render3d/tex_provider.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// Scale handed to gltf_axes::Point for face corners, node translations and the start point, so
// faces and placements share one unit.
constexpr float kFileUnits = 1.0f / WorldScale;
// Baked lighting rounds a face's colour to this many steps per channel.
constexpr int kColourSteps = 16;

// Shortest text that reads back as the same double, since to_chars is called without a precision;
// 0.5 gives "0.5". Used in material names.
std::string shortText(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

using Step = ExportSteps;

// The engine's Euler rotation as a glTF quaternion (x, y, z, w): the matrix turned into glTF's
// axes (A M A with A = diag(1, −1, −1)), then converted.
std::vector<double> placementRotation(const TVector3& anglesDegrees)
{
    const TMatrix4 e = MatrixFromEuler({DegToRad(anglesDegrees.x), DegToRad(anglesDegrees.y), DegToRad(anglesDegrees.z)});
    // Conjugating by A flips the sign of each entry that mixes the x axis with y or z, so g[0][1]
    // = −e(0,1), while the y/z block keeps its signs.
    const double a[3] = {1, -1, -1};
    double g[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g[r][c] = a[r] * a[c] * e.at(r, c);
    double x, y, z, w;
    // With a positive trace, w is the largest part of the quaternion. Otherwise the branch follows
    // the largest diagonal entry, so s stays well away from zero. For zero angles the matrix is
    // the identity: trace 3, s = 4, giving (0, 0, 0, 1).
    const double trace = g[0][0] + g[1][1] + g[2][2];
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        w = s / 4;
        x = (g[2][1] - g[1][2]) / s;
        y = (g[0][2] - g[2][0]) / s;
        z = (g[1][0] - g[0][1]) / s;
    } else if (g[0][0] > g[1][1] && g[0][0] > g[2][2]) {
        const double s = std::sqrt(1.0 + g[0][0] - g[1][1] - g[2][2]) * 2;
        w = (g[2][1] - g[1][2]) / s;
        x = s / 4;
        y = (g[0][1] + g[1][0]) / s;
        z = (g[0][2] + g[2][0]) / s;
    } else if (g[1][1] > g[2][2]) {
        const double s = std::sqrt(1.0 + g[1][1] - g[0][0] - g[2][2]) * 2;
        w = (g[0][2] - g[2][0]) / s;
        x = (g[0][1] + g[1][0]) / s;
        y = s / 4;
        z = (g[1][2] + g[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + g[2][2] - g[0][0] - g[1][1]) * 2;
        w = (g[1][0] - g[0][1]) / s;
        x = (g[0][2] + g[2][0]) / s;
        y = (g[1][2] + g[2][1]) / s;
        z = s / 4;
    }
    // Renormalises against rounding; a zero or non-finite length, as NaN angles produce, falls
    // back to the identity rotation.
    const double len = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(len > 0) || !std::isfinite(len))
        return {0, 0, 0, 1};
    return {x / len, y / len, z / len, w / len};
}

// Faces that share a material: texture (index into the level's texture keys, -1 none), blend
// (index into the blends met) and, when lighting is baked, the rounded colour.
struct PrimitiveKey {
    int texture;
    int blend;
    int colour; // r * 17² + g * 17 + b in steps, -1 when not baked
    bool operator==(const PrimitiveKey&) const = default;
};

struct PrimitiveKeyHash {
    // Packs the three fields by shifting and XOR. A value of -1 becomes 0xFFFFFFFF, whose bits
    // overlap the other fields, so distinct keys can share a hash; only the equality check tells
    // them apart.
    std::size_t operator()(const PrimitiveKey& k) const
    {
        return std::hash<std::uint64_t>()((std::uint64_t(std::uint32_t(k.texture)) << 40) ^
                                          (std::uint64_t(std::uint32_t(k.blend)) << 20) ^ std::uint32_t(k.colour));
    }
};

// One entry per distinct transparency bit pattern: the viewer's blend derived from it, and the raw
// value, which the material's extras repeat.
struct BlendInfo {
    FaceBlend blend;
    float transparency;
};

// Holds the state of one level export. document_ is declared before exporter_ so it is built
// first, since the exporter keeps a reference to it; the exporter also appends texture and object
// problems straight into report_.skipped.
class LevelWriter {
public:
    LevelWriter(const TOrv_Level& level, const TextureDecoder& textures, bool bake, GlbExportReport& report)
        : level_(level), bake_(bake), report_(report), exporter_(document_, textures, report.skipped)
    {
    }

    void collectFaces();
    void writeTextures();
    int writeFaces();
    int addObject(const TLevelObject& object);
    int addPlainObject(const TOrvPlacedObject& placed, std::size_t index);
    GltfDocument& document() { return document_; }
    ModelExporter& exporter() { return exporter_; }

private:
    int materialFor(const PrimitiveKey& key);
    void placeNode(tinygltf::Node& node, const TVector3& position, const TVector3& angles) const;

    const TOrv_Level& level_;
    bool bake_;
    GlbExportReport& report_;
    GltfDocument document_;
    ModelExporter exporter_;

    std::vector<std::string> texturePaths_;       // per texture key: the path of its first record
    std::vector<int> gltfTexture_;                // per texture key: glTF texture (-1 none)
    std::unordered_map<std::int32_t, int> byId_;  // texture id -> texture key index
    std::vector<BlendInfo> blends_;
    // primKeys_ and primFaces_ run in parallel, one slot per primitive in order of first use. The
    // face pointers point into level_.records.cells, and writeFaces releases each list once it is
    // written.
    std::vector<PrimitiveKey> primKeys_;
    std::vector<std::vector<const TOrvFace*>> primFaces_;
};

void LevelWriter::collectFaces()
{
    std::map<std::string, int> keys;
    // A record is skipped when its id was already seen. A new id whose TextureKey matches an
    // earlier one reuses that key's index, so texturePaths_ holds one path per key: the first one
    // met.
    for (const TOrvTexture& t : level_.records.textures) {
        if (byId_.count(t.id))
            continue; // the first record of an id is the one faces use
        const std::string path = t.path();
        const std::string key = TTexProvider::TextureKey(path);
        // emplace leaves an existing key untouched and returns it, so only a new key appends its
        // path.
        auto [it, added] = keys.emplace(key, static_cast<int>(texturePaths_.size()));
        if (added)
            texturePaths_.push_back(path);
        byId_.emplace(t.id, it->second);
    }
    std::unordered_map<std::uint32_t, int> blendOf;
    std::unordered_map<PrimitiveKey, std::size_t, PrimitiveKeyHash> primOf;
    std::size_t unmatched = 0;
    for (const TOrv_Scene_Info& cell : level_.records.cells)
        for (const TOrvFace& f : cell.faces) {
            // Texture -1 is the default for a face whose texture id is unknown; colour -1 is the
            // default when lighting is not baked.
            PrimitiveKey key{-1, 0, -1};
            if (const auto t = byId_.find(f.textureId); t != byId_.end())
                key.texture = t->second;
            else
                ++unmatched;
            // All non-finite transparencies share the key of bit pattern 0, which is the pattern
            // of +0.0f.
            const std::uint32_t bits = std::isfinite(f.transparency) ? bitsOf(f.transparency) : 0;
            auto b = blendOf.find(bits);
            if (b == blendOf.end()) {
                b = blendOf.emplace(bits, static_cast<int>(blends_.size())).first;
                blends_.push_back({BlendForTransparency(f.transparency), f.transparency});
            }
            key.blend = b->second;
            // Only opaque faces are baked, since translucent ones are drawn without vertex
            // colours. Each channel's corner mean is clamped to [0, 1], rounded to 0..16 and
            // packed in base 17. Means (1.0, 0.5, 0.0) give steps 16, 8, 0 and code (16 × 17 + 8)
            // × 17 + 0 = 4760. A face with no corners divides by zero, gets NaN and counts as 1.
            if (bake_ && std::string(blends_[static_cast<std::size_t>(key.blend)].blend.mode) == "opaque") {
                int code = 0;
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int k = 0; k < f.vertexCount(); ++k)
                        sum += f.colours[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
                    const double raw = sum / f.vertexCount();
                    const double mean = std::isfinite(raw) ? std::clamp(raw, 0.0, 1.0) : 1.0;
                    code = code * (kColourSteps + 1) + static_cast<int>(std::lround(mean * kColourSteps));
                }
                key.colour = code;
            }
            // Faces with equal keys share a primitive; primitives are numbered in the order their
            // first face is met.
            auto p = primOf.find(key);
            if (p == primOf.end()) {
                p = primOf.emplace(key, primKeys_.size()).first;
                primKeys_.push_back(key);
                primFaces_.emplace_back();
            }
            primFaces_[p->second].push_back(&f);
        }
    if (unmatched)
        report_.skipped.push_back("level " + utf8FromCp1252(level_.name) + ": " + std::to_string(unmatched) +
                                  " face(s) whose texture id matches no texture record (the viewer does not draw "
                                  "them) exported untextured");
}

void LevelWriter::writeTextures()
{
    // Every key starts without a glTF texture, so unused keys and failed decodes both read as -1
    // in materialFor.
    gltfTexture_.assign(texturePaths_.size(), -1);
    // Only textures some face uses are embedded.
    std::vector<bool> used(texturePaths_.size(), false);
    for (const PrimitiveKey& k : primKeys_)
        if (k.texture >= 0)
            used[static_cast<std::size_t>(k.texture)] = true;
    for (std::size_t i = 0; i < texturePaths_.size(); ++i)
        if (used[i])
            gltfTexture_[i] = exporter_.textureFor(texturePaths_[i]);
}

// Builds one material per primitive key without any cache, since collectFaces made each key
// unique. Called from writeFaces, after writeTextures has filled gltfTexture_.
int LevelWriter::materialFor(const PrimitiveKey& key)
{
    const BlendInfo& b = blends_[static_cast<std::size_t>(key.blend)];
    const bool opaque = std::string(b.blend.mode) == "opaque";
    // A non-finite alpha counts as fully opaque before clamping to [0, 1].
    const float alpha = std::clamp(std::isfinite(b.blend.alpha) ? b.blend.alpha : 1.0f, 0.0f, 1.0f);
    const std::string path = key.texture >= 0 ? texturePaths_[static_cast<std::size_t>(key.texture)] : std::string();
    const int texture = key.texture >= 0 ? gltfTexture_[static_cast<std::size_t>(key.texture)] : -1;

    tinygltf::Material mat;
    std::string base = path.empty() ? std::string("untextured") : utf8FromCp1252(path);
    // Names use only the file part of the path. A path ending in wall.bmp with blend alpha 0.5 is
    // named "wall.bmp (alpha 0.5)".
    if (const auto sep = base.find_last_of("\\/"); sep != std::string::npos)
        base.erase(0, sep + 1);
    mat.name = opaque ? base : base + " (" + b.blend.mode + " " + shortText(alpha) + ")";
    mat.doubleSided = true; // the viewer draws both sides of every face
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (texture >= 0)
        mat.pbrMetallicRoughness.baseColorTexture.index = texture;
    else if (path.empty())
        mat.pbrMetallicRoughness.baseColorFactor = {0.8, 0.8, 0.8, 1.0};
    nlohmann::json extras = {{"texture", utf8FromCp1252(path)}};
    if (key.colour >= 0) {
        // Unpacks the base-17 code from collectFaces into fractions. For 4760: 4760 / 289 = 16,
        // (4760 / 17) mod 17 = 8 and 4760 mod 17 = 0, so (1, 0.5, 0). That scales an untextured
        // face's grey 0.8 to (0.8, 0.4, 0).
        const int steps = kColourSteps + 1;
        const double rgb[3] = {double(key.colour / (steps * steps)) / kColourSteps,
                               double((key.colour / steps) % steps) / kColourSteps,
                               double(key.colour % steps) / kColourSteps};
        for (int c = 0; c < 3; ++c)
            mat.pbrMetallicRoughness.baseColorFactor[static_cast<std::size_t>(c)] *= rgb[c];
        mat.name += " lit " + shortText(rgb[0]) + " " + shortText(rgb[1]) + " " + shortText(rgb[2]);
        extras["baked_lighting"] = {rgb[0], rgb[1], rgb[2]};
    }
    // keyedTexture is false for -1, so untextured materials and those whose texture failed never
    // get MASK.
    const bool keyed = exporter_.keyedTexture(texture);
    // Translucency wins over a keyed texture: such a face gets BLEND with the viewer's alpha. Only
    // an opaque face with a keyed texture is cut out at 0.5.
    if (!opaque) {
        mat.alphaMode = "BLEND";
        mat.pbrMetallicRoughness.baseColorFactor[3] = alpha;
        extras["blend"] = b.blend.mode;
        extras["transparency"] = b.transparency;
    } else if (keyed) {
        mat.alphaMode = "MASK";
        mat.alphaCutoff = 0.5;
        extras["black_is_transparent"] = true;
    }
    mat.extras = ToGltfValue(extras);
    return document_.addUnlitMaterial(std::move(mat));
}

int LevelWriter::writeFaces()
{
    tinygltf::Mesh mesh;
    mesh.name = utf8FromCp1252(level_.name);
    std::size_t nonFinite = 0;
    // Replaces non-finite corner values with 0 and counts them for the report.
    auto finite = [&nonFinite](float v) {
        if (std::isfinite(v))
            return v;
        ++nonFinite;
        return 0.0f;
    };
    // The buffer takes every primitive in turn: sized once, so that it never holds an old and a new
    // copy of itself while growing (a level's faces are tens of MiB).
    std::size_t bytes = 0;
    for (std::size_t pi = 0; pi < primKeys_.size(); ++pi) {
        const bool opaque = std::string(blends_[static_cast<std::size_t>(primKeys_[pi].blend)].blend.mode) == "opaque";
        // Per corner: 12 bytes of position, 8 of texture coordinates (counted even if the
        // primitive ends up without them) and 12 of colour when colours are written. Per face:
        // three 4-byte indices, or six for a quad. The textures are already in the buffer, hence
        // its present size plus this.
        const std::size_t perCorner = 12 + 8 + (opaque && !bake_ ? 12 : 0);
        for (const TOrvFace* f : primFaces_[pi])
            bytes += static_cast<std::size_t>(f->vertexCount()) * perCorner + (f->isQuad() ? 24 : 12);
        bytes += 4 * 4; // alignment of the primitive's views
    }
    auto& buffer = document_.model.buffers[0].data;
    buffer.reserve(buffer.size() + bytes);

    std::vector<float> positions, uvs, colours;
    std::vector<std::uint32_t> indices;
    for (std::size_t pi = 0; pi < primKeys_.size(); ++pi) {
        const PrimitiveKey& key = primKeys_[pi];
        const bool opaque = std::string(blends_[static_cast<std::size_t>(key.blend)].blend.mode) == "opaque";
        const bool withColours = opaque && !bake_;
        positions.clear();
        uvs.clear();
        colours.clear();
        indices.clear();
        for (const TOrvFace* f : primFaces_[pi]) {
            // Index of this face's first corner within the primitive; corners are never shared
            // between faces.
            const auto first = static_cast<std::uint32_t>(positions.size() / 3);
            for (int k = 0; k < f->vertexCount(); ++k) {
                const TOrvFaceVertex& v = f->vertices[static_cast<std::size_t>(k)];
                for (float x : gltf_axes::Point({v.x, v.y, v.z}, kFileUnits))
                    positions.push_back(finite(x));
                uvs.push_back(finite(v.u));
                uvs.push_back(finite(v.v));
                if (withColours)
                    for (float c : f->colours[static_cast<std::size_t>(k)])
                        colours.push_back(std::clamp(finite(c), 0.0f, 1.0f));
            }
            // A quad with first = 4 yields the triangles (4, 5, 6) and (5, 7, 6).
            indices.insert(indices.end(), {first, first + 1, first + 2});
            if (f->isQuad())
                indices.insert(indices.end(), {first + 1, first + 3, first + 2});
        }
        report_.triangles += indices.size() / 3;
        report_.vertices += positions.size() / 3;
        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        // The material is made before the accessors so that its texture decides whether the uvs
        // built above are written as TEXCOORD_0.
        p.material = materialFor(key);
        p.attributes["POSITION"] =
            document_.addFloatAccessor(positions, TINYGLTF_TYPE_VEC3, true, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (document_.model.materials[static_cast<std::size_t>(p.material)].pbrMetallicRoughness.baseColorTexture.index >= 0)
            p.attributes["TEXCOORD_0"] =
                document_.addFloatAccessor(uvs, TINYGLTF_TYPE_VEC2, false, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (withColours)
            p.attributes["COLOR_0"] =
                document_.addFloatAccessor(colours, TINYGLTF_TYPE_VEC3, false, TINYGLTF_TARGET_ARRAY_BUFFER);
        p.indices = document_.addIndexAccessor(indices);
        mesh.primitives.push_back(std::move(p));
        // The face list is no longer needed; freeing it keeps peak memory to one primitive's
        // arrays beside the buffer.
        primFaces_[pi] = {};
    }
    if (nonFinite)
        report_.skipped.push_back("level " + utf8FromCp1252(level_.name) + ": " + std::to_string(nonFinite) +
                                  " face value(s) that are not numbers exported as 0");

    tinygltf::Node node;
    node.name = "level " + utf8FromCp1252(level_.name);
    const TVector3 start = level_.records.body.start;
    // The extras keep the level name, the face count, which lighting form was chosen and the start
    // point, in the same axes and units as the faces.
    node.extras = ToGltfValue({{"level", utf8FromCp1252(level_.name)},
                               {"faces", level_.records.faceCount()},
                               {"lighting", bake_ ? "baked into materials" : "COLOR_0"},
                               {"start", gltf_axes::Point(start, kFileUnits)}});
    // A level without faces still gets its node, only without a mesh, so the returned index is
    // always a real node.
    if (!mesh.primitives.empty()) {
        document_.model.meshes.push_back(std::move(mesh));
        node.mesh = static_cast<int>(document_.model.meshes.size() - 1);
    }
    const int index = document_.addNode(std::move(node));
    document_.addRootNode(index);
    return index;
}

// Non-finite translation parts become 0. All-zero angles leave rotation unset, which glTF reads as
// the identity. NaN angles do not compare equal to 0, so they reach placementRotation, which
// yields the identity.
void LevelWriter::placeNode(tinygltf::Node& node, const TVector3& position, const TVector3& angles) const
{
    const auto t = gltf_axes::Point(position, kFileUnits);
    node.translation = {std::isfinite(t[0]) ? t[0] : 0.0, std::isfinite(t[1]) ? t[1] : 0.0,
                        std::isfinite(t[2]) ? t[2] : 0.0};
    if (angles.x != 0.0f || angles.y != 0.0f || angles.z != 0.0f)
        node.rotation = placementRotation(angles);
}

// Removes a node from the first scene's roots so that a node the model export added as a root can
// become a child instead; in glTF a scene's root node may not have a parent.
void takeFromScene(GltfDocument& document, int node)
{
    auto& roots = document.model.scenes[0].nodes;
    roots.erase(std::remove(roots.begin(), roots.end(), node), roots.end());
}

// Dereferences o.script without a check, so each level object must carry one. An attached object
// only gets an extras flag; a loaded object with vertices gets its dressed mesh and riders as
// children; anything else is an empty placed node.
int LevelWriter::addObject(const TLevelObject& o)
{
    const TScriptObj& script = *o.script;
    const T3DObject& object = script.object;
    tinygltf::Node node;
    node.name = utf8FromCp1252(o.name);
    placeNode(node, script.position, script.angles);
    nlohmann::json extras = {{"object", node.name},
                             {"script", utf8FromCp1252(o.scriptPath)},
                             {"placed_index", o.placedIndex},
                             {"path", utf8FromCp1252(level_.records.placedObjects[o.placedIndex].path)},
                             {"angles", {script.angles.x, script.angles.y, script.angles.z}}};
    std::vector<int> children;
    if (object.attached) {
        extras["hangs_on_host"] = true; // its mesh is exported with the object it hangs on
    } else if (object.loaded && !object.mesh.vertices.empty()) {
        for (const std::string& p : object.LoadProblems())
            report_.skipped.push_back(utf8FromCp1252(p));
        // AddDressedObject adds its nodes as scene roots; the loop below takes them back out
        // before they become this node's children.
        const ExportedObject exported = AddDressedObject(exporter_, object, false, report_.skipped);
        if (exported.model.meshNode >= 0)
            children.push_back(exported.model.meshNode);
        children.insert(children.end(), exported.riderNodes.begin(), exported.riderNodes.end());
        extras["mesh"] = utf8FromCp1252(object.filePath);
    }
    node.extras = ToGltfValue(extras);
    for (int c : children)
        takeFromScene(document_, c);
    node.children = children;
    const int index = document_.addNode(std::move(node));
    document_.addRootNode(index);
    return index;
}

// Adds a placed object that has no script, as a node named after the file part of its path.
int LevelWriter::addPlainObject(const TOrvPlacedObject& placed, std::size_t index)
{
    tinygltf::Node node;
    node.name = utf8FromCp1252(placed.path);
    if (const auto sep = node.name.find_last_of("\\/"); sep != std::string::npos)
        node.name.erase(0, sep + 1);
    // The viewer turns placed objects by (x, 270 − y, z); the same placement as a scripted one.
    placeNode(node, placed.position, {placed.angles.x, 270.0f - placed.angles.y, placed.angles.z});
    node.extras = ToGltfValue({{"path", utf8FromCp1252(placed.path)},
                               {"placed_index", index},
                               {"instance", placed.instance},
                               {"angles", {placed.angles.x, placed.angles.y, placed.angles.z}},
                               {"script", ""}});
    const int i = document_.addNode(std::move(node));
    document_.addRootNode(i);
    return i;
}

// Order matters: collectFaces, then writeTextures, then writeFaces, then the scripted objects,
// then the placed records no script claimed. Each step call advances progress by one, matching the
// step totals the two callers set.
GlbExportReport exportLevel(const TOrv_Level& level, const TextureDecoder& textures, const std::string& target,
                            bool bake, Step& step)
{
    if (!level.loaded)
        throw ExportError("level " + utf8FromCp1252(level.name) + ": not loaded; nothing exported");
    GlbExportReport report;
    // What the load could not read (short files, missing colours, objects whose script failed).
    for (const std::string& p : level.problems)
        report.skipped.push_back(utf8FromCp1252(p));
    report.kind = "level";
    report.mesh = utf8FromCp1252(level.name);
    LevelWriter writer(level, textures, bake, report);
    writer.collectFaces();
    step("textures");
    writer.writeTextures();
    step("faces");
    writer.writeFaces();
    // Marks the placed records a level object stands for, so those records are not exported again
    // as plain nodes.
    std::vector<bool> scripted(level.records.placedObjects.size(), false);
    for (const TLevelObject& o : level.levelObjects) {
        step("object " + utf8FromCp1252(o.name));
        scripted[o.placedIndex] = true;
        writer.addObject(o);
    }
    for (std::size_t i = 0; i < scripted.size(); ++i)
        if (!scripted[i])
            writer.addPlainObject(level.records.placedObjects[i], i);
    // Counts every placed record, scripted or not.
    report.objects = level.records.placedObjects.size();
    report.materials = writer.exporter().materialCount();
    step("writing " + target);
    // The whole file is built in memory before WriteFileReplacing writes it.
    const std::string glb = writer.document().glbBytes();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(glb.data()), glb.size());
    report.bytes = bytes.size();
    WriteFileReplacing(target, bytes);
    return report;
}

std::string upperFileName(const std::string& path)
{
    const auto sep = path.find_last_of("\\/");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

} // namespace

const TreeNode* FindLevelFileNode(Catalogue& catalogue, const std::string& path)
{
    // Tries the exact tree path first. Otherwise, for a level file path only, it uses the
    // case-insensitive index and accepts a hit only when the file names match.
    const TreeNode* node = catalogue.FindTreeNode(path);
    if (node && node->isEntry())
        return node;
    if (!IsLevelFilePath(path))
        return nullptr;
    // The path index matches in any letter case, but also across extensions: only the same file
    // name counts.
    node = catalogue.FindNodeByPath(path);
    if (node && node->isEntry() && upperFileName(Catalogue::GetNodePath(node)) == upperFileName(path))
        return node;
    return nullptr;
}

GlbExportReport ExportLevelToGlb(const TOrv_Level& level, const TextureDecoder& textures, const std::string& target,
                                 bool bakeLighting, const GlbExportProgress& progress)
{
    // Three steps (textures, faces, writing) plus one per level object.
    Step step{progress, 3 + static_cast<int>(level.levelObjects.size())};
    return exportLevel(level, textures, target, bakeLighting, step);
}

GlbExportReport ExportLevelEntryToGlb(Catalogue& catalogue, const std::string& entry, const std::string& target,
                                      bool bakeLighting, const GlbExportProgress& progress)
{
    const TreeNode* node = FindLevelFileNode(catalogue, entry);
    // The last check rejects an entry, found by its exact path, that is not itself a level file.
    if (node == nullptr || !node->isEntry() || !IsLevelFilePath(Catalogue::GetNodePath(node)))
        throw ExportError(utf8FromCp1252(entry) + ": not a level file (DLF, LLF or FTS) in the catalogue");
    const std::string name = LevelNameFromPath(Catalogue::GetNodePath(node));
    // A level needs all of its files; FindLevelNodes gathers them by the level name taken from the
    // entry's path.
    const TLevelNodes nodes = FindLevelNodes(catalogue, name);
    if (!nodes.complete())
        throw ExportError("level " + utf8FromCp1252(name) + ": missing " + utf8FromCp1252(nodes.missing()) +
                          "; nothing exported");
    if (progress)
        progress(0, 1, "loading level " + utf8FromCp1252(name));
    TOrv_Level level;
    TTextureNames names(&catalogue);
    try {
        level.Load(ReadLevelFiles(catalogue, nodes), {.catalogue = &catalogue, .textures = &names});
    } catch (const LevelError& e) {
        // A load failure is rethrown as ExportError with the same message.
        throw ExportError(utf8FromCp1252(e.what()) + "; nothing exported");
    }
    // One more step than in ExportLevelToGlb, for the load, which is already counted as done.
    Step step{progress, 4 + static_cast<int>(level.levelObjects.size())};
    step.done = 1;
    return exportLevel(level, CatalogueTextureDecoder(catalogue), target, bakeLighting, step);
}

} // namespace dodari
