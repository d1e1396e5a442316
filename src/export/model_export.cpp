/*
 * Turns model meshes into glTF parts inside a shared GltfDocument, caching textures and materials
 * across models. textureFor decodes, PNG-encodes and embeds each texture key once, and also caches
 * failures as -1. materialFor builds one unlit material per texture key, blend mode and alpha.
 * meshFor splits a model's faces into one primitive per material, with a glTF vertex per distinct
 * corner. addModel infers a skin from nested vertex groups and adds mesh and named-point nodes;
 * addAttachedModel binds a second model wholly to one host joint.
 */
#include "export/model_export.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <unordered_map>

#include "export/axis_mapping.h"
#include "export/face_blend.h"
#include "platform/cp1252.h"
#include "render3d/tex_provider.h"

namespace dodari {

namespace {

// True for empty or whitespace-only text, which materialFor treats as no texture.
bool blank(const std::string& s)
{
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Shortest round-trip text of a double. It is part of the material cache key, so alphas that print
// alike share a material.
std::string shortText(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Replaces a non-finite value with 0 and counts it in replaced.
float finiteOr0(float v, std::size_t& replaced)
{
    if (std::isfinite(v))
        return v;
    ++replaced;
    return 0.0f;
}

// Unit vector computed in double precision. A length at or below 1e-12, or a non-finite one,
// returns the zero vector, which callers read as no normal.
std::array<float, 3> normalised(std::array<float, 3> v)
{
    const double len = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (!(len > 1e-12) || !std::isfinite(len))
        return {0.0f, 0.0f, 0.0f};
    return {float(v[0] / len), float(v[1] / len), float(v[2] / len)};
}

// Identity of a glTF vertex within a primitive: the source vertex, the texture coordinates by bit
// pattern, and where its normal comes from. A corner that falls back to its face's normal carries
// that face, so it never merges with a corner of another face.
struct CornerKey {
    std::uint32_t vertex;
    std::uint32_t u;
    std::uint32_t v;
    std::uint32_t face; // 0 when the vertex's own normal is used, else the face + 1
    bool operator==(const CornerKey&) const = default;
};

std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Marks the end of a vertex chain, and an empty slot in firstOfVertex.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Arrays for one primitive under construction; keys, nextOfSame and every attribute array are
// indexed by the same glTF vertex number.
struct PrimitiveData {
    int material = -1;
    std::vector<std::uint32_t> nextOfSame; // chain of glTF vertices made from one source vertex
    std::vector<CornerKey> keys;
    std::vector<float> positions, normals, uvs, weights;
    std::vector<std::uint16_t> joints;
    std::vector<std::uint32_t> indices;
};

} // namespace

// The document and the problem list are held by reference and must outlive the exporter.
ModelExporter::ModelExporter(GltfDocument& document, TextureDecoder decoder, std::vector<std::string>& problems)
    : document_(document), decoder_(std::move(decoder)), problems_(problems)
{
}

// Cached by TextureKey, failures included as -1, so a missing texture is decoded and reported
// once. An empty decoder leaves the image null, which is reported as not found; an exception from
// the decoder becomes the problem text.
int ModelExporter::textureFor(const std::string& path)
{
    const std::string key = TTexProvider::TextureKey(path);
    if (const auto it = textures_.find(key); it != textures_.end())
        return it->second;
    std::string problem;
    QImage image;
    try {
        if (decoder_)
            image = decoder_(path, problem);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    const EncodedTexture encoded = EncodeTexturePng(image);
    if (encoded.png.empty()) {
        if (problem.empty())
            problem = image.isNull() ? "not found" : "could not be encoded as PNG";
        problems_.push_back("texture " + utf8FromCp1252(path) + ": " + utf8FromCp1252(problem) +
                            "; its faces are exported without a picture");
        textures_.emplace(key, -1);
        return -1;
    }
    tinygltf::Model& m = document_.model;
    // One linear, repeating sampler, made with the first texture and shared by every later one.
    if (sampler_ < 0) {
        tinygltf::Sampler s;
        s.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        s.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST;
        s.wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT;
        s.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
        m.samplers.push_back(s);
        sampler_ = static_cast<int>(m.samplers.size() - 1);
    }
    tinygltf::Image img;
    img.name = utf8FromCp1252(key);
    img.mimeType = "image/png";
    img.bufferView = document_.addBufferView(encoded.png);
    img.width = encoded.width;
    img.height = encoded.height;
    m.images.push_back(std::move(img));
    tinygltf::Texture tex;
    tex.source = static_cast<int>(m.images.size() - 1);
    tex.sampler = sampler_;
    m.textures.push_back(tex);
    const int index = static_cast<int>(m.textures.size() - 1);
    // Stored per glTF texture so materials can choose MASK and the black_is_transparent extra for
    // pictures the encoder marked as keyed.
    keyed_[index] = encoded.keyed;
    textures_.emplace(key, index);
    return index;
}

// False for -1 and for any index this exporter did not make.
bool ModelExporter::keyedTexture(int texture) const
{
    const auto it = keyed_.find(texture);
    return it != keyed_.end() && it->second;
}

// A texture index out of range or a blank path means untextured. The object's transparency
// overrides only faces whose own value leaves them opaque: an opaque face with objectTransparency
// 0.4 becomes blend "alpha" at 0.4.
int ModelExporter::materialFor(const ModelExportInput& input, std::int16_t textureIndex, float t)
{
    const TFtlModel& mesh = *input.mesh;
    std::string path;
    if (textureIndex >= 0 && static_cast<std::size_t>(textureIndex) < mesh.textures.size())
        path = mesh.textures[static_cast<std::size_t>(textureIndex)].Text();
    if (blank(path))
        path.clear();
    FaceBlend blend = BlendForTransparency(t);
    bool objectBlend = false;
    if (std::string(blend.mode) == "opaque" && input.objectTransparency != 1.0f) {
        blend = {"alpha", input.objectTransparency};
        objectBlend = true;
    }
    blend.alpha = std::clamp(std::isfinite(blend.alpha) ? blend.alpha : 1.0f, 0.0f, 1.0f);

    // The cache key joins texture key, mode and alpha text; an untextured opaque face gives
    // "*|opaque|1". Paths with one TextureKey share a material, and textureFor runs only on a
    // cache miss.
    const std::string key = (path.empty() ? std::string("*") : TTexProvider::TextureKey(path)) + "|" +
                            blend.mode + "|" + shortText(blend.alpha);
    if (const auto it = materials_.find(key); it != materials_.end())
        return it->second;

    tinygltf::Material mat;
    const int texture = path.empty() ? -1 : textureFor(path);
    std::string base = path.empty() ? std::string("untextured") : utf8FromCp1252(path);
    if (const auto sep = base.find_last_of("\\/"); sep != std::string::npos)
        base.erase(0, sep + 1);
    mat.name = std::string(blend.mode) == "opaque" ? base : base + " (" + blend.mode + " " + shortText(blend.alpha) + ")";
    mat.doubleSided = true; // the viewer draws both sides of every face
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (texture >= 0) {
        mat.pbrMetallicRoughness.baseColorTexture.index = texture;
    } else if (path.empty()) {
        mat.pbrMetallicRoughness.baseColorFactor = {0.8, 0.8, 0.8, 1.0};
    }
    const bool keyed = keyedTexture(texture);
    // Translucency wins over keying: such a material gets BLEND with its alpha. Only an opaque
    // material on a keyed texture is cut out at 0.5.
    if (std::string(blend.mode) != "opaque") {
        mat.alphaMode = "BLEND";
        mat.pbrMetallicRoughness.baseColorFactor[3] = blend.alpha;
    } else if (keyed) {
        mat.alphaMode = "MASK";
        mat.alphaCutoff = 0.5;
    }
    nlohmann::json extras = {{"texture", utf8FromCp1252(path)}};
    if (std::string(blend.mode) != "opaque") {
        extras["blend"] = blend.mode;
        // The extras name which transparency decided the blend, with its raw value.
        extras[objectBlend ? "object_transparency" : "transparency"] = objectBlend ? input.objectTransparency : t;
    }
    if (keyed)
        extras["black_is_transparent"] = true;
    mat.extras = ToGltfValue(extras);
    const int index = document_.addUnlitMaterial(std::move(mat));
    materials_.emplace(key, index);
    return index;
}

// Returns the new mesh index, or -1 when no face survives. It adds each face to triangles and each
// glTF vertex to vertices. When vertexJoint is given, every vertex is bound wholly to its one
// listed joint.
int ModelExporter::meshFor(const ModelExportInput& input, const std::vector<int>* vertexJoint, bool jointsFitInByte,
                           std::size_t& triangles, std::size_t& vertices)
{
    const TFtlModel& mesh = *input.mesh;
    const std::size_t nv = mesh.vertices.size();
    auto position = [&](std::size_t i) {
        const TVector3& p = mesh.vertices[i].position;
        return gltf_axes::Point({p.x * input.unitScale + input.shift.x, p.y * input.unitScale + input.shift.y,
                                 p.z * input.unitScale + input.shift.z});
    };

    // First the faces are sorted into primitives (one per material, in order of first use); then
    // each primitive is built and stored in the buffer before the next, so only one primitive's
    // vertices are held at a time.
    std::vector<int> primMaterial;
    std::vector<std::vector<std::uint32_t>> primFaces;
    std::map<int, std::size_t> primOfMaterial;
    std::unordered_map<std::uint64_t, int> materialOfPair;
    std::size_t badCorners = 0, badTextures = 0, nonFinite = 0;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const TFtlFace& face = mesh.faces[f];
        // A face naming a vertex beyond the table is skipped outright and counted.
        if (face.vid[0] >= nv || face.vid[1] >= nv || face.vid[2] >= nv) {
            ++badCorners;
            continue;
        }
        std::int16_t tex = face.texid;
        if (tex >= 0 && static_cast<std::size_t>(tex) >= mesh.textures.size()) {
            ++badTextures;
            tex = -1;
        }
        // Faces share few (texture, transparency) pairs: look each pair's material up once.
        const std::uint64_t pair = (std::uint64_t(std::uint16_t(tex)) << 32) | bitsOf(face.transval);
        auto known = materialOfPair.find(pair);
        if (known == materialOfPair.end())
            known = materialOfPair.emplace(pair, materialFor(input, tex, face.transval)).first;
        auto [it, added] = primOfMaterial.emplace(known->second, primFaces.size());
        if (added) {
            primMaterial.push_back(known->second);
            primFaces.emplace_back();
        }
        primFaces[it->second].push_back(static_cast<std::uint32_t>(f));
    }
    const std::string entry = utf8FromCp1252(input.name);
    if (badCorners)
        problems_.push_back(entry + ": " + std::to_string(badCorners) +
                            " face(s) naming a vertex beyond the vertex table skipped");
    if (badTextures)
        problems_.push_back(entry + ": " + std::to_string(badTextures) +
                            " face(s) naming a texture beyond the texture table exported untextured");
    if (primFaces.empty())
        return -1;

    tinygltf::Mesh gm;
    gm.name = entry;
    // Corner look-up shared by the primitives: the first glTF vertex made from each source vertex,
    // then a chain through the others made from it (other texture coordinates, or face normals).
    std::vector<std::uint32_t> firstOfVertex(nv, kNone);
    for (std::size_t pi = 0; pi < primFaces.size(); ++pi) {
        PrimitiveData prim;
        prim.material = primMaterial[pi];
        for (const std::uint32_t f : primFaces[pi]) {
            const TFtlFace& face = mesh.faces[f];
            // The face's own normal, for corners whose vertex has none.
            const std::array<float, 3> a = position(face.vid[0]), b = position(face.vid[1]), c = position(face.vid[2]);
            const std::array<float, 3> e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            std::array<float, 3> faceNormal = normalised(
                {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]});
            if (faceNormal == std::array<float, 3>{0, 0, 0})
                faceNormal = {0.0f, 1.0f, 0.0f};

            for (int k = 0; k < 3; ++k) {
                const std::uint32_t vid = face.vid[static_cast<std::size_t>(k)];
                // The stored normal is mapped to glTF axes; a zero or unusable one falls back to
                // the face normal.
                std::array<float, 3> n = normalised(gltf_axes::Point(mesh.vertices[vid].normal));
                const bool own = n != std::array<float, 3>{0, 0, 0};
                if (!own)
                    n = faceNormal;
                const float u = face.u[static_cast<std::size_t>(k)], v = face.v[static_cast<std::size_t>(k)];
                const CornerKey key{vid, bitsOf(u), bitsOf(v), own ? 0u : f + 1};
                // Walks the chain of glTF vertices made from vid, looking for an equal key; if
                // none matches, a new vertex is appended and linked at the chain's end. Vertex 7
                // used with two different texture coordinates yields slots a and b, with
                // firstOfVertex[7] = a and nextOfSame[a] = b.
                std::uint32_t slot = firstOfVertex[vid];
                std::uint32_t last = kNone;
                while (slot != kNone && !(prim.keys[slot] == key)) {
                    last = slot;
                    slot = prim.nextOfSame[slot];
                }
                if (slot == kNone) {
                    slot = static_cast<std::uint32_t>(prim.keys.size());
                    prim.keys.push_back(key);
                    prim.nextOfSame.push_back(kNone);
                    (last == kNone ? firstOfVertex[vid] : prim.nextOfSame[last]) = slot;
                    for (float x : position(vid))
                        prim.positions.push_back(finiteOr0(x, nonFinite));
                    for (float x : n)
                        prim.normals.push_back(finiteOr0(x, nonFinite));
                    // A normal whose parts all became 0 through non-finite replacement is set to
                    // (0, 1, 0) so that it stays unit length.
                    if (prim.normals[prim.normals.size() - 1] == 0 && prim.normals[prim.normals.size() - 2] == 0 &&
                        prim.normals[prim.normals.size() - 3] == 0)
                        prim.normals[prim.normals.size() - 2] = 1.0f;
                    prim.uvs.push_back(finiteOr0(u, nonFinite));
                    prim.uvs.push_back(finiteOr0(v, nonFinite));
                    if (vertexJoint) {
                        // Each vertex has one joint at full weight; the other three joint slots
                        // are 0 with weight 0.
                        prim.joints.insert(prim.joints.end(),
                                           {static_cast<std::uint16_t>((*vertexJoint)[vid]), 0, 0, 0});
                        prim.weights.insert(prim.weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
                    }
                }
                prim.indices.push_back(slot);
            }
            ++triangles;
        }
        for (const CornerKey& k : prim.keys) // ready for the next primitive
            firstOfVertex[k.vertex] = kNone;
        // Frees this primitive's face list once the primitive is built.
        primFaces[pi] = {};

        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        p.material = prim.material;
        p.attributes["POSITION"] =
            document_.addFloatAccessor(prim.positions, TINYGLTF_TYPE_VEC3, true, TINYGLTF_TARGET_ARRAY_BUFFER);
        p.attributes["NORMAL"] =
            document_.addFloatAccessor(prim.normals, TINYGLTF_TYPE_VEC3, false, TINYGLTF_TARGET_ARRAY_BUFFER);
        // Texture coordinates only where a picture uses them.
        if (document_.model.materials[static_cast<std::size_t>(prim.material)]
                .pbrMetallicRoughness.baseColorTexture.index >= 0)
            p.attributes["TEXCOORD_0"] =
                document_.addFloatAccessor(prim.uvs, TINYGLTF_TYPE_VEC2, false, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (vertexJoint) {
            // jointsFitInByte comes from the caller: true when the joint count, root included, is
            // at most 256.
            p.attributes["JOINTS_0"] = document_.addJointAccessor(prim.joints, jointsFitInByte);
            p.attributes["WEIGHTS_0"] =
                document_.addFloatAccessor(prim.weights, TINYGLTF_TYPE_VEC4, false, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        p.indices = document_.addIndexAccessor(prim.indices);
        vertices += prim.positions.size() / 3;
        gm.primitives.push_back(std::move(p));
    }
    if (nonFinite)
        problems_.push_back(entry + ": " + std::to_string(nonFinite) + " value(s) that are not numbers exported as 0");
    document_.model.meshes.push_back(std::move(gm));
    return static_cast<int>(document_.model.meshes.size() - 1);
}

// Builds in three stages: an optional skin, the mesh node, then nodes for the named points.
// position() maps an invalid index to the origin before scaling and shifting.
ExportedModel ModelExporter::addModel(const ModelExportInput& input)
{
    const TFtlModel& mesh = *input.mesh;
    const std::string entry = utf8FromCp1252(input.name);
    const std::size_t nv = mesh.vertices.size();
    const std::size_t ng = mesh.groups.size();
    ExportedModel out;
    out.unitScale = input.unitScale;
    auto position = [&](std::int64_t i) {
        const TVector3 p = mesh.ValidVertex(i) ? mesh.vertices[static_cast<std::size_t>(i)].position : TVector3{};
        return gltf_axes::Point({p.x * input.unitScale + input.shift.x, p.y * input.unitScale + input.shift.y,
                                 p.z * input.unitScale + input.shift.z});
    };

    // --- skeleton ---------------------------------------------------------------------------
    std::vector<std::array<float, 3>> jointWorld; // per joint in the skin: rest position
    // Joint indices are stored as unsigned 16-bit numbers.
    const bool skinned = input.withSkin && ng > 0 && ng < 65535;
    // Groups become joints 1..ng after the root at 0, so ng must stay below 65535 for every index
    // to fit in 16 bits.
    if (input.withSkin && ng > 0 && !skinned)
        problems_.push_back(entry + ": " + std::to_string(ng) + " groups are more than a skin can hold; exported without skin");
    if (skinned) {
        std::vector<std::vector<std::int32_t>> members(ng);
        std::size_t badIndices = 0;
        // Each group's members are its valid indices, sorted and without duplicates, as
        // std::includes below requires.
        for (std::size_t g = 0; g < ng; ++g) {
            for (std::int32_t i : mesh.groups[g].indices) {
                if (mesh.ValidVertex(i))
                    members[g].push_back(i);
                else
                    ++badIndices;
            }
            std::sort(members[g].begin(), members[g].end());
            members[g].erase(std::unique(members[g].begin(), members[g].end()), members[g].end());
        }
        if (badIndices)
            problems_.push_back(entry + ": " + std::to_string(badIndices) +
                                " group index(es) beyond the vertex table ignored");
        // A group's parent is the nearest earlier group holding all of its members: groups 0 = {1,
        // 2, 3, 4} and 1 = {2, 3} give parent[1] = 0. An empty group stays under the root.
        std::vector<int> parent(ng, -1);
        for (std::size_t g = 0; g < ng; ++g) {
            if (members[g].empty())
                continue;
            for (std::size_t h = g; h-- > 0;) {
                if (std::includes(members[h].begin(), members[h].end(), members[g].begin(), members[g].end())) {
                    parent[g] = static_cast<int>(h);
                    break;
                }
            }
        }
        // Each vertex follows the last group that holds it (joint g + 1), with 0 meaning the root;
        // holders counts how many groups hold it.
        out.vertexJoint.assign(nv, 0);
        std::vector<std::uint16_t> holders(nv, 0);
        for (std::size_t g = 0; g < ng; ++g)
            for (std::int32_t i : members[g]) {
                out.vertexJoint[static_cast<std::size_t>(i)] = static_cast<int>(g + 1);
                ++holders[static_cast<std::size_t>(i)];
            }
        std::size_t approximated = 0;
        // In the example above, a vertex in groups 0 and 1 gets joint 2. Its parent chain 1 → 0
        // has depth 2, matching its 2 holders; any mismatch means its groups do not nest, and the
        // vertex is counted.
        for (std::size_t i = 0; i < nv; ++i) {
            int depth = 0;
            for (int g = out.vertexJoint[i] - 1; g >= 0; g = parent[static_cast<std::size_t>(g)])
                ++depth;
            if (depth != holders[i])
                ++approximated;
        }
        if (approximated)
            problems_.push_back(entry + ": " + std::to_string(approximated) +
                                " vertex(es) lie in groups that do not nest; each follows only its latest group");

        // The root joint sits at the origin. Each group's joint sits at its origin vertex's
        // position, stored relative to its parent's.
        tinygltf::Node root;
        root.name = "root";
        out.rootJoint = document_.addNode(root);
        jointWorld.push_back({0, 0, 0});
        std::vector<std::array<float, 3>> groupWorld(ng);
        for (std::size_t g = 0; g < ng; ++g) {
            const std::int32_t o = mesh.groups[g].origin;
            if (!mesh.ValidVertex(o))
                problems_.push_back(entry + ": group " + utf8FromCp1252(mesh.groups[g].Name()) +
                                    " turns about vertex " + std::to_string(o) +
                                    ", beyond the vertex table; the model's origin is used");
            groupWorld[g] = mesh.ValidVertex(o) ? position(o) : std::array<float, 3>{0, 0, 0};
        }
        for (std::size_t g = 0; g < ng; ++g) {
            const std::array<float, 3> base = parent[g] < 0 ? std::array<float, 3>{0, 0, 0}
                                                            : groupWorld[static_cast<std::size_t>(parent[g])];
            const std::array<float, 3> local{groupWorld[g][0] - base[0], groupWorld[g][1] - base[1],
                                             groupWorld[g][2] - base[2]};
            tinygltf::Node n;
            n.name = utf8FromCp1252(mesh.groups[g].Name());
            n.translation = {local[0], local[1], local[2]};
            n.extras = ToGltfValue({{"group", n.name}, {"origin_vertex", mesh.groups[g].origin},
                                    {"vertices", members[g].size()}});
            out.groupJoints.push_back(document_.addNode(n));
            out.groupRestTranslation.push_back(local);
            out.groupPosed.push_back(!members[g].empty());
            jointWorld.push_back(groupWorld[g]);
        }
        for (std::size_t g = 0; g < ng; ++g) {
            const int p = parent[g] < 0 ? out.rootJoint : out.groupJoints[static_cast<std::size_t>(parent[g])];
            document_.model.nodes[static_cast<std::size_t>(p)].children.push_back(out.groupJoints[g]);
        }

        std::vector<float> ibm;
        // Inverse bind matrices in column-major order, each undoing its joint's rest translation.
        // They are listed root first, then the groups, which is also the order of skin.joints and
        // of the joint indices in vertexJoint.
        for (const auto& w : jointWorld)
            ibm.insert(ibm.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w[0], -w[1], -w[2], 1});
        tinygltf::Skin skin;
        skin.name = entry;
        skin.skeleton = out.rootJoint;
        skin.joints.push_back(out.rootJoint);
        skin.joints.insert(skin.joints.end(), out.groupJoints.begin(), out.groupJoints.end());
        skin.inverseBindMatrices = document_.addFloatAccessor(ibm, TINYGLTF_TYPE_MAT4, false);
        document_.model.skins.push_back(std::move(skin));
        out.skin = static_cast<int>(document_.model.skins.size() - 1);
    }

    // --- mesh -------------------------------------------------------------------------------
    const int meshIndex = meshFor(input, skinned ? &out.vertexJoint : nullptr, ng + 1 <= 256, out.triangles,
                                  out.gltfVertices);
    tinygltf::Node node;
    node.name = entry;
    // A model with no usable face still gets a node, without mesh or skin.
    if (meshIndex >= 0) {
        node.mesh = meshIndex;
        if (out.skin >= 0)
            node.skin = out.skin;
    }
    // Selections and named points go into the extras as read; a point gets a position only when
    // its vertex is valid.
    nlohmann::json selections = nlohmann::json::array();
    for (const TFtlSelection& s : mesh.selections)
        selections.push_back({{"name", utf8FromCp1252(s.Name())}, {"vertices", s.indices}});
    nlohmann::json points = nlohmann::json::array();
    for (const TFtlNamedPoint& p : mesh.namedPoints) {
        const auto pos = position(p.vertex);
        nlohmann::json j = {{"name", utf8FromCp1252(p.Name())}, {"vertex", p.vertex}};
        if (mesh.ValidVertex(p.vertex))
            j["position"] = pos;
        points.push_back(std::move(j));
    }
    node.extras = ToGltfValue({{"source", entry},
                               {"vertices", nv},
                               {"selections", std::move(selections)},
                               {"named_points", std::move(points)}});
    out.meshNode = document_.addNode(std::move(node));
    // The root joint is a scene root of its own, beside the mesh node.
    document_.addRootNode(out.meshNode);
    if (out.rootJoint >= 0)
        document_.addRootNode(out.rootJoint);

    // --- named points as nodes, following the joint that moves their vertex -------------------
    std::size_t badPoints = 0;
    for (const TFtlNamedPoint& p : mesh.namedPoints) {
        if (!mesh.ValidVertex(p.vertex)) {
            ++badPoints;
            continue;
        }
        const auto pos = position(p.vertex);
        int parentNode = out.meshNode;
        std::array<float, 3> base{0, 0, 0};
        // With a skin, a named point hangs under the joint that moves its vertex, placed relative
        // to that joint's rest position, so it follows the pose. Without a skin it hangs under the
        // mesh node at the vertex position.
        if (out.rootJoint >= 0) {
            const int joint = out.vertexJoint[static_cast<std::size_t>(p.vertex)];
            parentNode = joint == 0 ? out.rootJoint : out.groupJoints[static_cast<std::size_t>(joint - 1)];
            base = jointWorld[static_cast<std::size_t>(joint)];
        }
        tinygltf::Node n;
        n.name = utf8FromCp1252(p.Name());
        n.translation = {pos[0] - base[0], pos[1] - base[1], pos[2] - base[2]};
        n.extras = ToGltfValue({{"named_point", n.name}, {"vertex", p.vertex}});
        const int index = document_.addNode(std::move(n));
        document_.model.nodes[static_cast<std::size_t>(parentNode)].children.push_back(index);
    }
    if (badPoints)
        problems_.push_back(entry + ": " + std::to_string(badPoints) +
                            " named point(s) on a vertex beyond the vertex table kept only in the extras");
    return out;
}

// Every vertex of the attached model follows the host-skin joint of hostVertex, or the root when
// hostVertex is out of range; without a host skin the model is a static mesh. Returns -1 when no
// face survives, else the new root node.
int ModelExporter::addAttachedModel(const ModelExportInput& input, const ExportedModel& host, std::int32_t hostVertex)
{
    std::vector<int> joints;
    const bool skinned = host.skin >= 0;
    if (skinned) {
        int joint = 0;
        if (hostVertex >= 0 && static_cast<std::size_t>(hostVertex) < host.vertexJoint.size())
            joint = host.vertexJoint[static_cast<std::size_t>(hostVertex)];
        joints.assign(input.mesh->vertices.size(), joint);
    }
    std::size_t triangles = 0, vertices = 0;
    const int meshIndex = meshFor(input, skinned ? &joints : nullptr,
                                  host.groupJoints.size() + 1 <= 256, triangles, vertices);
    if (meshIndex < 0)
        return -1;
    tinygltf::Node node;
    node.name = utf8FromCp1252(input.name);
    node.mesh = meshIndex;
    if (skinned)
        node.skin = host.skin;
    node.extras = ToGltfValue({{"source", node.name}, {"attached_to_vertex", hostVertex}});
    const int index = document_.addNode(std::move(node));
    document_.addRootNode(index);
    return index;
}

} // namespace dodari
