/*
 * Tests that T3DObject::BuildBatches turns a loaded model into TFaceArray draw batches: grouped by
 * texture and exact transparency value, with opaque batches before translucent ones, each distinct
 * corner stored once, positions copied from the working vertices, and large groups split within
 * BatchVertexLimit and BatchIndexLimit. Each model is built with the model_builder helpers, loaded
 * with LoadModel, then batched. The Batches fixture installs a CountingTextures as the texture
 * source in SetUp and removes it in TearDown; the source records every path requested and answers
 * 11 for a.bmp and 22 for anything else. Drawn flattens a batch list into corners with their draw
 * state, so whole outputs can be compared in one check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "model_builder.h"
#include "render3d/t3d_object.h"
#include "render3d/texture_source.h"

namespace dodari {
namespace {

using namespace dodari::test;

// Corner k of a batch, in drawing order.
const TBatchVertex& Corner(const TFaceArray& batch, std::size_t k)
{
    // Both lookups use at(), so a corner index past either vector throws std::out_of_range and
    // fails the test instead of reading beyond the storage.
    return batch.vertices.at(batch.indices.at(k));
}

// Stands in for texture loading so tests can see which paths were requested and how often.
class CountingTextures : public ITextureSource {
public:
    std::map<std::string, int> requests;
    std::uint32_t GetTexture(const std::string& path) override
    {
        ++requests[path];
        // Two distinct ids let each assertion tell which texture a batch was bound to.
        return path == "a.bmp" ? 11 : 22;
    }
};

class Batches : public ::testing::Test {
protected:
    void SetUp() override { SetTextureSource(&textures); }
    // Clearing the source here means a test that runs without this fixture, such as
    // BatchesWithoutTextures, finds no source installed.
    void TearDown() override { SetTextureSource(nullptr); }
    CountingTextures textures;
};

TEST_F(Batches, OneOpaqueBatchPerTextureAndOnePerTransparencyText)
{
    const float t1 = 0.3f;
    // One float step above t1, so it compares unequal to t1 and must get its own translucent
    // batch.
    const float t2 = std::nextafter(0.3f, 1.0f); // prints differently
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(0, 128, 0), Vertex(128, 128, 0)};
    m.textures = {Texture("a.bmp"), Texture("b.bmp"), Texture("unused.bmp")};
    // Faces 1 and 3 are opaque on a.bmp, face 6 is opaque on b.bmp, faces 0 and 5 are translucent
    // at t1, face 2 is translucent at t2, and face 4 has texture -1.
    m.faces = {Face(0, 1, 2, 1, t1), Face(0, 1, 2, 0), Face(1, 2, 3, 1, t2), Face(1, 3, 2, 0),
               Face(0, 1, 3, -1), Face(2, 3, 0, 1, t1), Face(0, 2, 3, 1)};
    // A u value on corner 0 of face 1, which becomes corner 0 of the first batch.
    m.faces[1].u = {0.1f, 0.2f, 0.3f};
    T3DObject o;
    LoadModel(o, m);
    o.BuildBatches();
    EXPECT_EQ(o.renderMode, RenderBatches);
    // The expected order is opaque a.bmp (faces 1, 3), opaque b.bmp (face 6), translucent t1
    // (faces 0, 5), translucent t2 (face 2); the counts 6 + 3 + 6 + 3 cover six faces, so face 4
    // with texture -1 is in no batch.
    ASSERT_EQ(o.batches.size(), 4u);

    const TFaceArray& a = o.batches[0];
    EXPECT_EQ(a.kind, TFaceKind::OpaqueTriangles);
    EXPECT_EQ(a.texture, 11u);
    EXPECT_EQ(a.transparency, 0.0f);
    EXPECT_EQ(a.count, 6);
    ASSERT_EQ(a.indices.size(), 6u);
    EXPECT_EQ(Corner(a, 0).u, 0.1f);
    // Vertex 1 sits at x = 128 in the model, and 1.0 is expected here, so 128 model units map to
    // one unit.
    EXPECT_EQ(Corner(a, 1).x, 1.0f); // corner 1 of face 1 is vertex 1 in view units
    EXPECT_EQ(Corner(a, 4).x, 1.0f);
    EXPECT_EQ(Corner(a, 4).y, 1.0f); // face 3 corner 1 is vertex 3

    const TFaceArray& bOpaque = o.batches[1];
    EXPECT_EQ(bOpaque.kind, TFaceKind::OpaqueTriangles);
    EXPECT_EQ(bOpaque.texture, 22u);
    EXPECT_EQ(bOpaque.count, 3);

    const TFaceArray& first = o.batches[2];
    EXPECT_EQ(first.kind, TFaceKind::TranslucentTriangles);
    EXPECT_EQ(first.transparency, t1);
    EXPECT_EQ(first.count, 6) << "faces 0 and 5 share the value";
    const TFaceArray& second = o.batches[3];
    EXPECT_EQ(second.transparency, t2);
    EXPECT_EQ(second.count, 3);

    EXPECT_EQ(textures.requests.count("unused.bmp"), 0u) << "textures without faces are not loaded";
}

// Batches must copy positions: after the offset moves the working vertices and ResetPose puts them
// back, the old batch still shows z = 4, and only a rebuild shows 0.
TEST_F(Batches, HoldCopiesOfTheWorkingPositions)
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(0, 128, 0)};
    m.textures = {Texture("a.bmp")};
    m.faces = {Face(0, 1, 2, 0)};
    T3DObject o;
    LoadModel(o, m);
    o.SetOffset({0, 0, 4});
    o.ApplyTranslation();
    o.BuildBatches();
    o.ResetPose();
    EXPECT_EQ(Corner(o.batches[0], 2).z, 4.0f);
    o.BuildBatches();
    // A rebuild must replace the old batch; if it appended, the count would be 2 here.
    EXPECT_EQ(o.batches.size(), 1u) << "a rebuild replaces the old batches";
    EXPECT_EQ(Corner(o.batches[0], 2).z, 0.0f);
}

TEST_F(Batches, CornersWithTheSameVertexAndTextureCoordinatesAreStoredOnce)
{
    struct Case {
        const char* name;
        std::vector<TFtlFace> faces;
        std::size_t vertices;
    };
    // With the first face's corners (0,0), (1,0), (0,1) on vertices 0, 1, 2, this face adds vertex
    // 0 at (0.5, 0) and vertex 3 at (1, 1) and reuses vertex 2: 3 + 2 = 5.
    TFtlFace otherUv = Face(0, 2, 3);
    otherUv.u = {0.5f, 0.0f, 1.0f}; // vertex 0 with another u; vertex 2 with the same (0, 1)
    otherUv.v = {0.0f, 1.0f, 1.0f};
    // Only vertex 3 at (0, 1) is new here, so this case expects 3 + 1 = 4.
    TFtlFace sharedEdge = Face(1, 3, 2); // vertices 1 and 2 with the u and v of the first face
    sharedEdge.u = {1.0f, 1.0f, 0.0f};
    sharedEdge.v = {0.0f, 1.0f, 1.0f};
    // The same vertex three times with a single (u, v) collapses to 1 stored vertex; Face(1, 1, 1)
    // with its default, differing coordinates keeps 3.
    TFtlFace point = Face(1, 1, 1);
    point.u = {0.5f, 0.5f, 0.5f};
    point.v = {0.5f, 0.5f, 0.5f};
    TFtlFace negativeZero = Face(0, 1, 2);
    // -0.0f == 0.0f is true for floats, yet 4 vertices are expected, so this corner must not be
    // merged with corner 0 of the first face.
    negativeZero.u[0] = -0.0f; // draws alike, but is not the same value: kept apart
    const std::vector<Case> cases = {
        {"one face", {Face(0, 1, 2)}, 3},
        {"the same face twice", {Face(0, 1, 2), Face(0, 1, 2)}, 3},
        {"an edge shared with the same u and v", {Face(0, 1, 2), sharedEdge}, 4},
        {"a vertex shared with other u and v", {Face(0, 1, 2), otherUv}, 5},
        {"zero and minus zero", {Face(0, 1, 2), negativeZero}, 4},
        {"one vertex with three (u, v)", {Face(1, 1, 1)}, 3},
        {"one vertex with one (u, v)", {point}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFtlModel m = NewFtlModel();
        m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(0, 128, 0), Vertex(128, 128, 0)};
        m.textures = {Texture("a.bmp")};
        m.faces = c.faces;
        T3DObject o;
        LoadModel(o, m);
        o.BuildBatches();
        ASSERT_EQ(o.batches.size(), 1u);
        const TFaceArray& b = o.batches[0];
        EXPECT_EQ(b.vertices.size(), c.vertices);
        ASSERT_EQ(b.indices.size(), 3 * c.faces.size());
        // Corner k must come from corner k % 3 of face k / 3, with the position of that vertex's
        // working copy.
        for (std::size_t k = 0; k < b.indices.size(); ++k) {
            const TFtlFace& f = c.faces[k / 3];
            const TFtlVertex& w = o.workingVertices[f.vid[k % 3]];
            const TBatchVertex& got = Corner(b, k);
            // The tie comparison below uses ==, which cannot tell -0.0 from 0.0, so the sign bit
            // is checked on its own.
            EXPECT_EQ(std::signbit(got.u), std::signbit(f.u[k % 3])) << "corner " << k;
            EXPECT_EQ(std::tie(got.u, got.v, got.x, got.y, got.z),
                      std::tie(f.u[k % 3], f.v[k % 3], w.position.x, w.position.y, w.position.z))
                << "corner " << k;
        }
    }
}

// What a batch list draws, corner by corner, with the state each corner is drawn in.
struct DrawnCorner {
    TFaceKind kind;
    float transparency;
    std::uint32_t texture;
    float u, v, x, y, z;
    // The defaulted comparison checks every member in order, floats with ==, so two lists match
    // only if every corner has the same state and coordinates.
    bool operator==(const DrawnCorner&) const = default;
};

// Reads count corners from each batch in turn, so a batch whose count disagrees with its index
// list would draw too few corners or throw from Corner.
std::vector<DrawnCorner> Drawn(const std::vector<TFaceArray>& batches)
{
    std::vector<DrawnCorner> out;
    for (const TFaceArray& b : batches)
        for (std::size_t k = 0; k < static_cast<std::size_t>(b.count); ++k) {
            const TBatchVertex& c = Corner(b, k);
            out.push_back({b.kind, b.transparency, b.texture, c.u, c.v, c.x, c.y, c.z});
        }
    return out;
}

TEST_F(Batches, LargeBatchesAreSplitWithinTheLimitsKeepingTheFaceOrder)
{
    // An 80 x 80 grid of quads, each with its own texture coordinates (so neighbours share no
    // corners), over two textures; faces are opaque, 0.5 or 0.25 in a pattern, so every
    // (texture, transparency) group needs several batches.
    constexpr int kSide = 81;
    TFtlModel m = NewFtlModel();
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            m.vertices.push_back(Vertex(static_cast<float>(c), static_cast<float>(r), static_cast<float>(r + c)));
    m.textures = {Texture("a.bmp"), Texture("b.bmp")};
    const float values[] = {0.0f, 0.0f, 0.5f, 0.0f, 0.25f};
    int n = 0;
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c + 1 < kSide; ++c) {
            const auto at = [](int row, int col) { return static_cast<std::uint16_t>(row * kSide + col); };
            // Texture 0 or 1 in blocks 7 rows by 5 columns, alternating like a checkerboard.
            const std::int16_t texture = static_cast<std::int16_t>((r / 7 + c / 5) % 2);
            // n advances once per face, so face transparencies cycle 0, 0, 0.5, 0, 0.25 across
            // quad boundaries.
            TFtlFace a = Face(at(r, c), at(r, c + 1), at(r + 1, c + 1), texture, values[n++ % 5]);
            TFtlFace b = Face(at(r, c), at(r + 1, c + 1), at(r + 1, c), texture, values[n++ % 5]);
            // Faces a and b both put (0, 0) on vertex (r, c) and (1, 1) on vertex (r+1, c+1); when
            // they share a batch, those two corners are stored once.
            a.u = {0.0f, 1.0f, 1.0f};
            a.v = {0.0f, 0.0f, 1.0f};
            b.u = {0.0f, 1.0f, 0.0f};
            b.v = {0.0f, 1.0f, 1.0f};
            m.faces.push_back(a);
            m.faces.push_back(b);
        }
    T3DObject o;
    LoadModel(o, m);
    o.BuildBatches();

    // Face by face: per texture its opaque faces, then its translucent ones by value, values in
    // the order they first appear (0.5 before 0.25 for both textures).
    std::vector<DrawnCorner> expected;
    // Builds the expected draw order: texture 0 then 1, and within each, opaque, then 0.5, then
    // 0.25, keeping model face order inside each group.
    for (std::int16_t t = 0; t < 2; ++t)
        for (float value : {0.0f, 0.5f, 0.25f})
            for (const TFtlFace& f : m.faces) {
                if (f.texid != t || f.transval != value)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    const TVector3& p = o.workingVertices[f.vid[k]].position;
                    expected.push_back({value == 0.0f ? TFaceKind::OpaqueTriangles : TFaceKind::TranslucentTriangles,
                                        value, t == 0 ? 11u : 22u, f.u[k], f.v[k], p.x, p.y, p.z});
                }
            }
    // EXPECT_TRUE keeps the failure output to the streamed message rather than printing two
    // vectors of 38400 corners.
    EXPECT_TRUE(Drawn(o.batches) == expected) << "the batches draw every face once, in order, in its state";

    std::map<std::tuple<std::uint32_t, float>, int> batchesOf;
    for (const TFaceArray& b : o.batches) {
        EXPECT_LE(b.vertices.size(), BatchVertexLimit);
        EXPECT_LE(b.indices.size(), BatchIndexLimit);
        // count must equal the index list size and be a whole number of triangles, since Drawn
        // walks count corners.
        EXPECT_EQ(static_cast<std::size_t>(b.count), b.indices.size());
        EXPECT_EQ(b.indices.size() % 3, 0u);
        for (std::uint16_t i : b.indices)
            ASSERT_LT(i, b.vertices.size());
        ++batchesOf[{b.texture, b.transparency}];
    }
    // Two textures times three transparency values give six states.
    ASSERT_EQ(batchesOf.size(), 6u);
    for (const auto& [state, count] : batchesOf)
        EXPECT_GT(count, 1) << "texture " << std::get<0>(state) << " value " << std::get<1>(state);
    // Quads share two corners between their faces: four vertices per two faces, apart from a
    // quad whose faces land in different batches.
    std::size_t vertices = 0;
    for (const TFaceArray& b : o.batches)
        vertices += b.vertices.size();
    // 3 * 12800 would mean no corner was ever shared; anything less shows sharing survives the
    // splitting.
    EXPECT_LT(vertices, 3 * m.faces.size());
}

// Without the fixture no source is set, and the batch is expected to carry texture id 0.
TEST(BatchesWithoutTextures, GetTextureZero)
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(0, 128, 0)};
    m.textures = {Texture("a.bmp")};
    m.faces = {Face(0, 1, 2, 0)};
    T3DObject o;
    LoadModel(o, m);
    o.BuildBatches();
    ASSERT_EQ(o.batches.size(), 1u);
    EXPECT_EQ(o.batches[0].texture, 0u);
}

} // namespace
} // namespace dodari
