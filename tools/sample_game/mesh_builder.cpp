/*
 * Accumulates one FTL model and serializes it with WriteFtl. box and quad add vertices through
 * vertex, then split each four-cornered side into two textured triangles through quadFaces.
 * Groups, named points and selections only record index lists over those vertices. shift moves
 * only the vertices already added, and bytes serializes the model as it stands.
 */
#include "mesh_builder.h"

#include <cmath>
#include <stdexcept>

#include "render3d/ftl_writer.h"

namespace dodari::sample {

namespace {

// Scales to length one; a zero vector gives (0, 0, -1) rather than a division by zero.
TVector3 unit(const TVector3& a)
{
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (length == 0.0f)
        return {0.0f, 0.0f, -1.0f};
    return {a.x / length, a.y / length, a.z / length};
}

} // namespace

MeshBuilder::MeshBuilder() : model_(NewFtlModel()) {}

// A linear search keeps each path once, so repeated calls return the same index; a path SetText
// rejects throws invalid_argument.
int MeshBuilder::texture(const std::string& path)
{
    for (std::size_t i = 0; i < model_.textures.size(); ++i)
        if (model_.textures[i].Text() == path)
            return static_cast<int>(i);
    TFtlTextureName name;
    if (!name.SetText(path))
        throw std::invalid_argument("texture path too long: " + path);
    model_.textures.push_back(name);
    return static_cast<int>(model_.textures.size() - 1);
}

int MeshBuilder::vertex(const TVector3& position, const TVector3& normal)
{
    // Stops at 65535 vertices, so indices 0..65534 fit the uint16_t vid fields that triangle casts
    // them to.
    if (model_.vertices.size() >= 0xFFFF)
        throw std::length_error("a face can only reach 65535 vertices");
    TFtlVertex v;
    v.position = position;
    v.normal = normal;
    model_.vertices.push_back(v);
    return static_cast<int>(model_.vertices.size() - 1);
}

int MeshBuilder::point(const TVector3& position)
{
    // Fixed upward normal: -y, since y grows downwards.
    return vertex(position, {0.0f, -1.0f, 0.0f});
}

void MeshBuilder::triangle(int a, int b, int c, int texture, const std::array<float, 3>& u,
                           const std::array<float, 3>& v, float transparency)
{
    TFtlFace f;
    // Indices are narrowed without checks; vertex's cap keeps its own indices in range, and
    // texture -1 (untextured) survives the int16_t cast.
    f.vid = {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c)};
    f.texid = static_cast<std::int16_t>(texture);
    f.u = u;
    f.v = v;
    f.transval = transparency;
    model_.faces.push_back(f);
}

void MeshBuilder::quadFaces(int a, int b, int c, int d, int texture, float transparency)
{
    // Corners a b c d run round the quad from its top-left texel.
    triangle(a, b, c, texture, {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, transparency);
    // As (u, v) per corner, the first triangle has a (0,0), b (1,0), c (1,1) and the second a
    // (0,0), c (1,1), d (0,1), so the diagonal a–c splits the whole texture between them.
    triangle(a, c, d, texture, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, transparency);
}

std::vector<int> MeshBuilder::box(const TVector3& min, const TVector3& max, int texture, int bottomTexture)
{
    // Normals point from the box centre through each corner, so they are diagonal rather than flat
    // per side.
    const TVector3 centre{(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
    // Corner i has x from bit 0, y from bit 1, z from bit 2 (0 = min, 1 = max).
    std::array<int, 8> c{};
    for (int i = 0; i < 8; ++i) {
        // For example, i = 5 (binary 101) takes max.x, min.y and max.z.
        const TVector3 p{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
        c[i] = vertex(p, unit({p.x - centre.x, p.y - centre.y, p.z - centre.z}));
    }
    quadFaces(c[0], c[1], c[3], c[2], texture, 0.0f); // front (towards -z, where the camera starts)
    quadFaces(c[5], c[4], c[6], c[7], texture, 0.0f); // back
    quadFaces(c[4], c[0], c[2], c[6], texture, 0.0f); // -x side
    quadFaces(c[1], c[5], c[7], c[3], texture, 0.0f); // +x side
    quadFaces(c[4], c[5], c[1], c[0], texture, 0.0f); // top (smallest y)
    // Corners 2, 3, 7 and 6 all have bit 1 set (max y), which is the bottom side, so it gets
    // bottomTexture.
    quadFaces(c[2], c[3], c[7], c[6], bottomTexture, 0.0f);
    return {c.begin(), c.end()};
}

std::vector<int> MeshBuilder::quad(const std::array<TVector3, 4>& corners, int texture, float transparency)
{
    std::vector<int> v;
    const TVector3 e1{corners[1].x - corners[0].x, corners[1].y - corners[0].y, corners[1].z - corners[0].z};
    const TVector3 e2{corners[3].x - corners[0].x, corners[3].y - corners[0].y, corners[3].z - corners[0].z};
    // The cross product e1×e2 of the edges from corner 0 to corners 1 and 3 gives the plane
    // normal; collinear corners fall back to unit's default.
    const TVector3 normal = unit({e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
    for (const TVector3& p : corners)
        v.push_back(vertex(p, normal));
    quadFaces(v[0], v[1], v[2], v[3], texture, transparency);
    return v;
}

void MeshBuilder::group(const std::string& name, int origin, const std::vector<int>& indices)
{
    TFtlGroup g;
    g.SetName(name);
    g.origin = origin;
    g.indices.assign(indices.begin(), indices.end());
    model_.groups.push_back(std::move(g));
}

void MeshBuilder::namedPoint(const std::string& name, int vertex)
{
    TFtlNamedPoint p;
    p.SetName(name);
    p.vertex = vertex;
    model_.namedPoints.push_back(p);
}

void MeshBuilder::selection(const std::string& name, const std::vector<int>& indices)
{
    TFtlSelection s;
    s.SetName(name);
    s.indices.assign(indices.begin(), indices.end());
    model_.selections.push_back(std::move(s));
}

void MeshBuilder::shift(const TVector3& d)
{
    for (TFtlVertex& v : model_.vertices) {
        v.position.x += d.x;
        v.position.y += d.y;
        v.position.z += d.z;
    }
}

std::vector<std::uint8_t> MeshBuilder::bytes() const
{
    return WriteFtl(model_);
}

// Keeps order and duplicates: {{0,1},{1,2}} gives {0,1,1,2}.
std::vector<int> join(std::initializer_list<std::vector<int>> lists)
{
    std::vector<int> out;
    for (const auto& l : lists)
        out.insert(out.end(), l.begin(), l.end());
    return out;
}

} // namespace dodari::sample
