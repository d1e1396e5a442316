/*
 * Builds and queries an octree over the level's faces and script objects. Faces are added to the
 * root, and Build splits them by face centre into eight children per cube until a cube's vertices
 * fit the clamped limit or the depth cap is reached. Each leaf packs its faces into coloured and
 * plain vertex arrays with index batches ordered by texture rank, opacity and transparency.
 * Objects are inserted afterwards, descending to a leaf: any held by a cube when Build subdivides
 * it are cleared. Prune then drops empty cubes and refits bounds to faces and object reach, and
 * Collect walks only cubes passing the view test.
 */
#include "level/octree_cube.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <unordered_map>

#include "script/script_obj.h"

namespace dodari {

namespace {

TVector3 minOf(const TVector3& a, const TVector3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

TVector3 maxOf(const TVector3& a, const TVector3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

TVector3 objectPoint(const TScriptObj& o)
{
    return VecAdd(o.object.centre, o.object.offset);
}

// Half the largest edge of the object's own box: how far it reaches around its point.
float objectReach(const TScriptObj& o)
{
    // Example: a loaded box 2 by 4 by 1 reaches 2; an unloaded object, or a box whose largest edge
    // is not finite and positive, reaches 0 and counts as a point.
    if (!o.object.loaded)
        return 0.0f;
    const TVector3 d = VecSub(o.object.boundsMax, o.object.boundsMin);
    const float r = std::max({d.x, d.y, d.z}) / 2;
    return std::isfinite(r) && r > 0 ? r : 0.0f;
}

} // namespace

void TFaceOctree::ComputeCentre()
{
    // Mean of the face's used corners; ChildSlot compares this centre, not the corners, so a face
    // goes wholly to one child even when it crosses the split planes.
    const int n = vertexCount();
    TVector3 sum;
    for (int i = 0; i < n; ++i) {
        sum.x += vertices[i].x;
        sum.y += vertices[i].y;
        sum.z += vertices[i].z;
    }
    centre = {sum.x / n, sum.y / n, sum.z / n};
}

std::string TransparencyText(float transparency)
{
    // Fifteen significant digits, as the original's general float format: two floats print alike
    // exactly when they are equal (or both not a number).
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", static_cast<double>(transparency));
    return text;
}

std::int32_t ClampVertexLimit(std::int64_t limit)
{
    // Clamping in 64 bits before narrowing keeps an out-of-range request from wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(limit, MinVertexLimit, MaxVertexLimit));
}

// Shared by every recursive build call of one Build; scratch and base let each call find the
// scratch slots matching its own slice of the index array.
struct TOctreeCube::BuildState {
    const std::vector<TFaceOctree>& faces;
    std::int32_t limit;
    std::unordered_map<std::uint32_t, int> rank; // texture name -> position in the record order
    std::vector<std::uint32_t> scratch;          // one slot per face, for the splits
    const std::uint32_t* base = nullptr;         // start of the face-index array
};

TOctreeCube::TOctreeCube(TOrv_Level* level, int depth) : level(level), depth(depth)
{
    objects.reserve(4);
}

TOctreeCube::~TOctreeCube() = default;

int TOctreeCube::ChildSlot(const TVector3& c, const TVector3& p)
{
    // Adds 4, 2, 1 for x, y, z below the centre; a coordinate equal to the centre counts as above.
    // Example: centre (0, 0, 0), point (-1, 2, -3) gives 4 + 0 + 1 = 5.
    return (p.x < c.x ? 4 : 0) + (p.y < c.y ? 2 : 0) + (p.z < c.z ? 1 : 0);
}

void TOctreeCube::AddFace(const TFaceOctree& face)
{
    faces.push_back(face);
}

void TOctreeCube::Build(std::int32_t limit, const std::vector<std::uint32_t>& textureOrder)
{
    vertexLimit = ClampVertexLimit(limit);
    BuildState state{faces, vertexLimit, {}, {}, nullptr};
    // emplace keeps the first position of a texture listed twice.
    for (std::size_t i = 0; i < textureOrder.size(); ++i)
        state.rank.emplace(textureOrder[i], static_cast<int>(i));
    // A permutation of face indices that the recursion reorders in place, so each child works on a
    // contiguous slice.
    std::vector<std::uint32_t> order(faces.size());
    std::iota(order.begin(), order.end(), 0u);
    state.scratch.resize(faces.size());
    state.base = order.data();
    if (!order.empty())
        build(state, order.data(), order.size());
    // After Build the faces exist only as leaf vertex arrays.
    faces.clear();
    faces.shrink_to_fit();
}

void TOctreeCube::setBounds(const TVector3& lo, const TVector3& hi)
{
    // The cube takes the box's centre and its largest half-extent. Example: lo (0, 0, 0), hi (4,
    // 2, 6) gives centre (2, 1, 3) and halfSize 3.
    const TVector3 half = VecScale(VecSub(hi, lo), 0.5f);
    centre = VecAdd(lo, half);
    halfSize = std::max({half.x, half.y, half.z});
}

void TOctreeCube::build(BuildState& st, std::uint32_t* first, std::size_t count)
{
    TVector3 lo{INFINITY, INFINITY, INFINITY};
    TVector3 hi{-INFINITY, -INFINITY, -INFINITY};
    std::size_t vertices = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const TFaceOctree& f = st.faces[first[i]];
        const int n = f.vertexCount();
        for (int k = 0; k < n; ++k) {
            const TVector3 p{f.vertices[k].x, f.vertices[k].y, f.vertices[k].z};
            lo = minOf(lo, p);
            hi = maxOf(hi, p);
        }
        vertices += static_cast<std::size_t>(n);
    }
    setBounds(lo, hi);
    // The face box is kept apart from the cube bounds so fitBounds can tell whether objects or
    // children widened it.
    facesMin_ = lo;
    facesMax_ = hi;
    hasFaces_ = true;

    // The depth cap ends splitting even when a leaf exceeds the limit; emitBatches then cuts its
    // indices into several batches.
    if (vertices <= static_cast<std::size_t>(st.limit) || depth >= MaxOctreeDepth) {
        makeLeaf(st, first, count, vertices);
        return;
    }
    std::array<std::size_t, 8> counts{};
    for (std::size_t i = 0; i < count; ++i)
        ++counts[static_cast<std::size_t>(ChildSlot(centre, st.faces[first[i]].centre))];
    if (std::find(counts.begin(), counts.end(), count) != counts.end()) {
        // Every face falls on the same side of every plane: splitting changes nothing.
        makeLeaf(st, first, count, vertices);
        return;
    }

    // Counting sort by slot: start holds prefix sums, so child k's faces land at first + start[k].
    // Example: counts 3, 0, 2 give starts 0, 3, 3.
    std::array<std::size_t, 8> start{};
    for (std::size_t k = 1; k < 8; ++k)
        start[k] = start[k - 1] + counts[k - 1];
    // The scratch range sits at the same offset as this slice, so sibling calls never share
    // scratch slots.
    std::uint32_t* scratch = st.scratch.data() + (first - st.base);
    std::array<std::size_t, 8> next = start;
    for (std::size_t i = 0; i < count; ++i)
        scratch[next[static_cast<std::size_t>(ChildSlot(centre, st.faces[first[i]].centre))]++] = first[i];
    std::copy(scratch, scratch + count, first);

    subdivided = true;
    // A subdivided cube keeps no objects; InsertObjectAt passes them down to leaves.
    objects.clear();
    objects.shrink_to_fit();
    for (std::size_t k = 0; k < 8; ++k) {
        // All eight children are created, empty ones included; an empty child gets no faces or
        // arrays, and Prune drops it unless objects land there.
        children[k] = std::make_unique<TOctreeCube>(level, depth + 1);
        children[k]->vertexLimit = vertexLimit;
        if (counts[k] > 0)
            children[k]->build(st, first + start[k], counts[k]);
    }
}

namespace {

// Appends index batches of one kind, texture and transparency. A leaf within the limit gets one
// batch counting from vertex 0; a larger leaf gets as many batches as it takes for each to reach
// no more than `limit` vertices, cut between faces.
void emitBatches(std::vector<TLeafBatch>& out, TFaceKind kind, std::uint32_t texture, float transparency,
                 const std::vector<std::uint32_t>& indices, std::size_t perFace, std::size_t leafVertices,
                 std::int32_t limit)
{
    // Indices ascend within each list, since makeLeaf hands out vertex positions in increasing
    // order; the cutting below relies on that.
    if (indices.empty())
        return;
    auto open = [&](std::uint32_t firstVertex) -> TLeafBatch& {
        TLeafBatch& b = out.emplace_back();
        b.kind = kind;
        b.texture = texture;
        b.transparency = transparency;
        b.firstVertex = firstVertex;
        return b;
    };
    // Whole leaf within the limit: indices are used unchanged against vertex 0, and vertexCount is
    // the highest index plus one.
    if (leafVertices <= static_cast<std::size_t>(limit)) {
        TLeafBatch& b = open(0);
        b.indices.assign(indices.begin(), indices.end());
        b.vertexCount = *std::max_element(indices.begin(), indices.end()) + 1;
        return;
    }
    std::size_t i = 0;
    // A batch starts at a face's first index and takes faces while their last index stays under
    // first + limit, rebased to 16-bit offsets. Example: limit 8, quads at 0, 4, 8: those at 0 and
    // 4 fit (last 3 and 7), the one at 8 (last 11) opens a batch at 8; the first batch's
    // vertexCount is 8.
    while (i < indices.size()) {
        const std::uint32_t first = indices[i];
        TLeafBatch& b = open(first);
        std::uint32_t last = first;
        while (i < indices.size()) {
            const std::uint32_t faceLast = indices[i + perFace - 1];
            if (faceLast - first >= static_cast<std::uint32_t>(limit))
                break;
            for (std::size_t k = 0; k < perFace; ++k)
                b.indices.push_back(static_cast<std::uint16_t>(indices[i + k] - first));
            last = std::max(last, faceLast);
            i += perFace;
        }
        b.vertexCount = last - first + 1;
    }
}

struct TranslucentGroups {
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> groups; // in order of first use
    std::map<std::string, std::size_t> byText;

    void add(float transparency, std::uint32_t first, int n)
    {
        // Transparencies that print alike share one group; a new text opens a group at the end,
        // keeping first-use order for emission.
        std::string text = TransparencyText(transparency);
        auto it = byText.find(text);
        if (it == byText.end()) {
            it = byText.emplace(text, groups.size()).first;
            groups.emplace_back(std::move(text), std::vector<std::uint32_t>{});
        }
        for (int k = 0; k < n; ++k)
            groups[it->second].second.push_back(first + static_cast<std::uint32_t>(k));
    }
    void clear()
    {
        groups.clear();
        byText.clear();
    }
};

} // namespace

void TOctreeCube::makeLeaf(BuildState& st, const std::uint32_t* first, std::size_t count, std::size_t vertices)
{
    arrays = std::make_unique<TVA>();
    TVA& va = *arrays;
    // Both arrays hold every leaf vertex, unbatched faces included, at the same positions, so
    // coloured and plain stay index-aligned.
    va.coloured.resize(vertices);
    va.plain.resize(vertices);

    // Faces of a texture in list order, textures in record order; faces without a batch last.
    std::vector<std::pair<int, std::uint32_t>> ordered;
    std::vector<std::uint32_t> unbatched;
    ordered.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const TFaceOctree& f = st.faces[first[i]];
        // An untextured face, or one whose texture is not in the record order, goes to unbatched:
        // its vertices are stored but no batch draws them.
        const auto r = f.textured ? st.rank.find(f.texture) : st.rank.end();
        if (r == st.rank.end())
            unbatched.push_back(first[i]);
        else
            ordered.emplace_back(r->second, first[i]);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::uint32_t k = 0;
    auto put = [&](const TFaceOctree& f) {
        for (int i = 0; i < f.vertexCount(); ++i) {
            const TLevelVertex& v = f.vertices[i];
            va.coloured[k] = v;
            va.plain[k] = TBatchVertex{v.u, v.v, v.x, v.y, v.z};
            ++k;
        }
    };

    std::vector<std::uint32_t> opaqueQuads;
    std::vector<std::uint32_t> opaqueTriangles;
    TranslucentGroups quads;
    TranslucentGroups triangles;
    // One pass per texture rank: its faces' vertices are laid down contiguously, and its batches
    // follow as opaque quads, opaque triangles, translucent quads, translucent triangles.
    for (std::size_t g = 0; g < ordered.size();) {
        const std::uint32_t texture = st.faces[ordered[g].second].texture;
        opaqueQuads.clear();
        opaqueTriangles.clear();
        quads.clear();
        triangles.clear();
        std::size_t e = g;
        for (; e < ordered.size() && ordered[e].first == ordered[g].first; ++e) {
            const TFaceOctree& f = st.faces[ordered[e].second];
            // Captured before put advances k, so it is the face's first vertex position.
            const std::uint32_t at = k;
            put(f);
            if (f.transparency != 0.0f) {
                (f.quad ? quads : triangles).add(f.transparency, at, f.vertexCount());
            } else {
                auto& list = f.quad ? opaqueQuads : opaqueTriangles;
                for (int i = 0; i < f.vertexCount(); ++i)
                    list.push_back(at + static_cast<std::uint32_t>(i));
            }
        }
        emitBatches(va.opaque, TFaceKind::OpaqueQuads, texture, 0.0f, opaqueQuads, 4, vertices, st.limit);
        emitBatches(va.opaque, TFaceKind::OpaqueTriangles, texture, 0.0f, opaqueTriangles, 3, vertices, st.limit);
        // The group text converts back to the transparency the faces had, since fifteen digits
        // round-trip a float.
        for (const auto& [text, indices] : quads.groups)
            emitBatches(va.translucent, TFaceKind::TranslucentQuads, texture, std::strtof(text.c_str(), nullptr),
                        indices, 4, vertices, st.limit);
        for (const auto& [text, indices] : triangles.groups)
            emitBatches(va.translucent, TFaceKind::TranslucentTriangles, texture,
                        std::strtof(text.c_str(), nullptr), indices, 3, vertices, st.limit);
        g = e;
    }
    // Unbatched vertices take the slots after every batched one.
    for (std::uint32_t i : unbatched)
        put(st.faces[i]);
}

void TOctreeCube::InsertObject(TScriptObj* object)
{
    if (object)
        InsertObjectAt(object, objectPoint(*object));
}

void TOctreeCube::InsertObjectAt(TScriptObj* object, const TVector3& point)
{
    TOctreeCube* cube = this;
    // Descends only through subdivided cubes, so an object always ends in a leaf; a slot freed by
    // Prune is recreated as an empty leaf with this cube's vertex limit.
    while (cube->subdivided) {
        auto& child = cube->children[static_cast<std::size_t>(ChildSlot(cube->centre, point))];
        if (!child) {
            child = std::make_unique<TOctreeCube>(level, cube->depth + 1);
            child->vertexLimit = vertexLimit;
        }
        cube = child.get();
    }
    cube->objects.push_back(object);
}

void TOctreeCube::Prune()
{
    // A subdivided child is pruned first and removed when none of its children survives; a leaf is
    // removed when it has neither arrays nor objects.
    if (subdivided) {
        for (auto& child : children) {
            if (!child)
                continue;
            if (child->subdivided) {
                child->Prune();
                const bool empty = std::none_of(child->children.begin(), child->children.end(),
                                                [](const auto& c) { return c != nullptr; });
                if (empty)
                    child.reset();
            } else if (!child->arrays && child->objects.empty()) {
                child.reset();
            }
        }
    }
    // Bounds are refitted only from the root, where fitBounds recurses through every surviving
    // cube.
    if (depth == 0) {
        TVector3 lo;
        TVector3 hi;
        fitBounds(lo, hi);
    }
}

bool TOctreeCube::fitBounds(TVector3& lo, TVector3& hi)
{
    // Starts from the face box when the cube had faces; otherwise the first object or child box
    // found seeds it.
    bool any = hasFaces_;
    lo = facesMin_;
    hi = facesMax_;
    auto grow = [&](const TVector3& a, const TVector3& b) {
        lo = any ? minOf(lo, a) : a;
        hi = any ? maxOf(hi, b) : b;
        any = true;
    };
    for (const TScriptObj* o : objects) {
        const TVector3 p = objectPoint(*o);
        const float r = objectReach(*o);
        grow({p.x - r, p.y - r, p.z - r}, {p.x + r, p.y + r, p.z + r});
    }
    for (auto& child : children) {
        TVector3 a;
        TVector3 b;
        if (child && child->fitBounds(a, b))
            grow(a, b);
    }
    // Bounds change only when objects or children widened the face box, or the cube had no faces;
    // a cube with nothing keeps its bounds and reports false.
    if (any && (!hasFaces_ || !(lo == facesMin_) || !(hi == facesMax_)))
        setBounds(lo, hi);
    return any;
}

void TOctreeCube::ForEachVisibleLeaf(const std::function<bool(const TOctreeCube&)>& inView,
                                     const std::function<void(TOctreeCube&)>& leaf)
{
    // A cube failing the view test hides its whole subtree.
    if (!inView(*this))
        return;
    if (subdivided) {
        for (auto& child : children)
            if (child)
                child->ForEachVisibleLeaf(inView, leaf);
        return;
    }
    leaf(*this);
}

void TOctreeCube::Collect(const TPlane planes[6], std::vector<TOctreeCube*>& visibleCubes,
                          std::vector<TScriptObj*>& visibleObjects)
{
    ForEachVisibleLeaf(
        [planes](const TOctreeCube& c) {
            return CubeInFrustum(planes, c.halfSize, c.centre.x, c.centre.y, c.centre.z);
        },
        [&](TOctreeCube& c) {
            // Object-only leaves give their objects but are not listed as cubes, so every entry of
            // visibleCubes has arrays.
            visibleObjects.insert(visibleObjects.end(), c.objects.begin(), c.objects.end());
            if (c.arrays)
                visibleCubes.push_back(&c);
        });
}

void TOctreeCube::ForEachCube(const std::function<void(const TOctreeCube&)>& f) const
{
    f(*this);
    for (const auto& child : children)
        if (child)
            child->ForEachCube(f);
}

} // namespace dodari
