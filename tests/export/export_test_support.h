/*
 * Checks exported .glb files with the Khronos validator run through Node, and reads them back with
 * tinygltf, decoding pictures through Qt. It can then pose the skinned mesh independently of the
 * exporter: worldMatrices composes each node's TRS, with one animation's key values substituted,
 * down its parent chain. posedVertices then applies joint world matrix times inverse bind matrix
 * to each vertex. accessorValues is the common reader for key times, key values, positions, joints
 * and bind matrices, so all of it assumes one buffer.
 */
#pragma once
// What the export tests share: the Khronos validator run over a file, reading a .glb back with
// tinygltf (pictures decoded with Qt), accessor values, and evaluating a skinned mesh's pose.
#include <QImage>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "export/tinygltf_include.h"

namespace dodari::test {

// Warnings the exporter accepts (docs/DECISIONS.md says why). Nothing else may be reported.
inline const std::set<std::string> kAcceptedWarnings = {};

// A count of -1 means the validator's output was not JSON, so both counts fail the
// EXPECT_VALID_GLB check and the raw text is printed.
struct Validation {
    int errors = -1;
    int warnings = -1;
    nlohmann::json messages;
    std::string raw;
};

struct CommandRun {
    int status = -1; // -1 when the command could not start or did not exit
    std::string output;
};

// Runs a shell command and collects what it printed on standard output.
inline CommandRun runCommand(const std::string& command)
{
    CommandRun r;
    // Runs the command through the shell and reads only its standard output; standard error is not
    // collected.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        r.output.append(buf, n);
    const int status = pclose(pipe);
    // Any exit that is not a normal one, such as death by a signal, leaves the status at -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline Validation validateGlb(const std::string& file)
{
    // Every part is quoted, so paths with spaces survive the shell. The Node binary, script and
    // modules folder come from build-time macros.
    const std::string command = std::string("\"") + DODARI_NODE + "\" \"" + DODARI_VALIDATOR_SCRIPT + "\" \"" +
                                DODARI_VALIDATOR_MODULES + "\" \"" + file + "\"";
    Validation v;
    v.raw = runCommand(command).output;
    // Passing false turns off exceptions: bad JSON yields a discarded value, and the counts stay
    // at -1.
    const nlohmann::json j = nlohmann::json::parse(v.raw, nullptr, false);
    if (j.is_discarded())
        return v;
    v.errors = j["errors"];
    v.messages = j["messages"];
    v.warnings = 0;
    // With the accepted set empty, every warning counts against the file.
    for (const auto& m : v.messages)
        if (m["severity"] == "warning" && !kAcceptedWarnings.count(m["code"].get<std::string>()))
            ++v.warnings;
    return v;
}

// No error, no warning beyond the accepted ones.
#define EXPECT_VALID_GLB(file)                                                                     \
    do {                                                                                           \
        const ::dodari::test::Validation v_ = ::dodari::test::validateGlb(file);                   \
        EXPECT_EQ(v_.errors, 0) << (file) << "\n" << v_.raw;                                       \
        EXPECT_EQ(v_.warnings, 0) << (file) << "\n" << v_.raw;                                     \
    } while (0)

// Matches tinygltf's image-loader signature and ignores the arguments it doesn't need. Each
// picture is converted to RGBA8888, so the model always sees 4 bytes per pixel.
inline bool loadQtImage(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                        const unsigned char* bytes, int size, void*)
{
    QImage decoded;
    if (!decoded.loadFromData(bytes, size)) {
        *err = "picture not decodable";
        return false;
    }
    decoded = decoded.convertToFormat(QImage::Format_RGBA8888);
    image->width = decoded.width();
    image->height = decoded.height();
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image.resize(static_cast<std::size_t>(decoded.width()) * decoded.height() * 4);
    // Copies row by row, taking width*4 bytes of each scan line, so any padding QImage keeps per
    // line is left out.
    for (int y = 0; y < decoded.height(); ++y)
        std::memcpy(image->image.data() + static_cast<std::size_t>(y) * decoded.width() * 4, decoded.constScanLine(y),
                    static_cast<std::size_t>(decoded.width()) * 4);
    return true;
}

inline tinygltf::Model readGlb(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(loadQtImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const bool ok = reader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()));
    // Uses EXPECT, not ASSERT: a failed load is reported, and the partly filled model is still
    // returned to the caller.
    EXPECT_TRUE(ok) << file << ": " << err;
    return model;
}

// Any accessor's elements as doubles, components in order (normalisation ignored).
inline std::vector<double> accessorValues(const tinygltf::Model& m, int index)
{
    const tinygltf::Accessor& a = m.accessors.at(static_cast<std::size_t>(index));
    const tinygltf::BufferView& view = m.bufferViews.at(static_cast<std::size_t>(a.bufferView));
    // Reads from buffer 0 only, which suits a .glb holding a single binary chunk.
    const unsigned char* base = m.buffers.at(0).data.data() + view.byteOffset + a.byteOffset;
    const int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    // A stride of 0 means tightly packed elements. For example, a float VEC3 has 3 components of 4
    // bytes, giving a stride of 12.
    const std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(comps * size);
    std::vector<double> out;
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < comps; ++c) {
            const unsigned char* p = base + i * stride + static_cast<std::size_t>(c * size);
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, p, 4); out.push_back(f); break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { std::uint32_t u; std::memcpy(&u, p, 4); out.push_back(u); break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { std::uint16_t u; std::memcpy(&u, p, 2); out.push_back(u); break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out.push_back(*p); break;
            // Other component types push nothing, so the result comes out shorter than count times
            // comps.
            default: ADD_FAILURE() << "unexpected component type"; break;
            }
        }
    return out;
}

inline std::size_t triangleCount(const tinygltf::Model& m)
{
    std::size_t n = 0;
    for (const auto& mesh : m.meshes)
        for (const auto& p : mesh.primitives)
            n += m.accessors.at(static_cast<std::size_t>(p.indices)).count / 3;
    return n;
}

// ---- posing: node transforms with one animation's samples at one key index ----------------

using Mat4 = std::array<double, 16>; // column-major, as glTF

// Returns a·b for column-major 4x4 matrices: element (row, c) is stored at c*4+row.
inline Mat4 mul(const Mat4& a, const Mat4& b)
{
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// Builds T·R·S: the rotation matrix of the quaternion (x, y, z, w) is laid out column-major, and
// each column is multiplied by that axis's scale. The quaternion (0,0,0,1) with scale 1 gives a
// pure translation.
inline Mat4 trs(const std::vector<double>& t, const std::vector<double>& q, const std::vector<double>& s)
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double r[9] = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w,     2 * x * z - 2 * y * w,
                         2 * x * y - 2 * z * w,     1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w,
                         2 * x * z + 2 * y * w,     2 * y * z - 2 * x * w,     1 - 2 * x * x - 2 * y * y};
    Mat4 m{};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[c * 4 + row] = r[c * 3 + row] * s[static_cast<std::size_t>(c)];
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    m[15] = 1;
    return m;
}

// World matrices of every node, with animation `anim` (or none: -1) sampled at key `key`.
inline std::vector<Mat4> worldMatrices(const tinygltf::Model& m, int anim, std::size_t key)
{
    std::vector<std::vector<double>> t(m.nodes.size()), r(m.nodes.size()), s(m.nodes.size());
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const auto& n = m.nodes[i];
        // Uses the glTF defaults when a node leaves translation, rotation or scale out.
        t[i] = n.translation.empty() ? std::vector<double>{0, 0, 0} : n.translation;
        r[i] = n.rotation.empty() ? std::vector<double>{0, 0, 0, 1} : n.rotation;
        s[i] = n.scale.empty() ? std::vector<double>{1, 1, 1} : n.scale;
    }
    if (anim >= 0) {
        const auto& a = m.animations.at(static_cast<std::size_t>(anim));
        for (const auto& ch : a.channels) {
            const auto& sampler = a.samplers.at(static_cast<std::size_t>(ch.sampler));
            const std::vector<double> out = accessorValues(m, sampler.output);
            // Each key holds 4 values for rotation and 3 otherwise. For example, key 2 of a
            // rotation channel reads values 8 to 11.
            const std::size_t n = ch.target_path == "rotation" ? 4 : 3;
            std::vector<double> v(out.begin() + static_cast<long>(key * n), out.begin() + static_cast<long>((key + 1) * n));
            auto& dst = ch.target_path == "rotation" ? r : ch.target_path == "scale" ? s : t;
            dst[static_cast<std::size_t>(ch.target_node)] = v;
        }
    }
    // Nodes that no other node lists as a child stay at -1 and act as roots.
    std::vector<int> parent(m.nodes.size(), -1);
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children)
            parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
    std::vector<Mat4> world(m.nodes.size());
    std::vector<bool> done(m.nodes.size(), false);
    // Memoised recursion: a parent's world matrix is computed, once, before any child uses it,
    // whatever order the nodes are listed in.
    std::function<const Mat4&(std::size_t)> get = [&](std::size_t i) -> const Mat4& {
        if (!done[i]) {
            const Mat4 local = trs(t[i], r[i], s[i]);
            world[i] = parent[i] < 0 ? local : mul(get(static_cast<std::size_t>(parent[i])), local);
            done[i] = true;
        }
        return world[i];
    };
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        get(i);
    return world;
}

// Every vertex of every skinned primitive of a node, posed (single joint per vertex, weight 1).
inline std::vector<std::array<double, 3>> posedVertices(const tinygltf::Model& m, int meshNode, int anim, std::size_t key)
{
    // Only the joints' world matrices enter here. As glTF specifies for skinned meshes, the mesh
    // node's own transform plays no part.
    const auto world = worldMatrices(m, anim, key);
    const auto& node = m.nodes.at(static_cast<std::size_t>(meshNode));
    const auto& skin = m.skins.at(static_cast<std::size_t>(node.skin));
    const std::vector<double> ibm = accessorValues(m, skin.inverseBindMatrices);
    std::vector<std::array<double, 3>> out;
    for (const auto& p : m.meshes.at(static_cast<std::size_t>(node.mesh)).primitives) {
        const auto pos = accessorValues(m, p.attributes.at("POSITION"));
        const auto joints = accessorValues(m, p.attributes.at("JOINTS_0"));
        for (std::size_t v = 0; v < pos.size() / 3; ++v) {
            // Takes only the first of the four JOINTS_0 entries and ignores the weights, which
            // fits meshes bound one joint per vertex.
            const std::size_t j = static_cast<std::size_t>(joints[v * 4]);
            Mat4 inv;
            // The inverse bind matrices are 16 doubles per joint, stored in the skin's joint
            // order.
            std::copy(ibm.begin() + static_cast<long>(j * 16), ibm.begin() + static_cast<long>(j * 16 + 16), inv.begin());
            const Mat4 mat = mul(world[static_cast<std::size_t>(skin.joints[j])], inv);
            const double x = pos[v * 3], y = pos[v * 3 + 1], z = pos[v * 3 + 2];
            // Applies the affine matrix to the point (x, y, z, 1) and keeps the first three rows
            // of the result.
            out.push_back({mat[0] * x + mat[4] * y + mat[8] * z + mat[12], mat[1] * x + mat[5] * y + mat[9] * z + mat[13],
                           mat[2] * x + mat[6] * y + mat[10] * z + mat[14]});
        }
    }
    return out;
}

// A file in this test program's own temporary folder, removed when the program ends.
inline std::string tempPath(const std::string& name)
{
    // A function-local static, built on the first call and destroyed at program exit, which
    // deletes the whole folder. The process id in its name keeps concurrent runs apart.
    struct Folder {
        Folder() : path(std::filesystem::temp_directory_path() / ("dodari-export-" + std::to_string(::getpid())))
        {
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            // The error_code overload keeps a failed removal from throwing out of the destructor
            // at exit.
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    return (folder.path / name).string();
}

} // namespace dodari::test
