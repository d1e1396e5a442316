#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "model_builder.h"
#include "render3d/t3d_object.h"
#include "render3d/texture_source.h"

namespace dodari {
namespace {

using namespace dodari::test;

class CountingTextures : public ITextureSource {
public:
    std::map<std::string, int> requests;
    std::uint32_t GetTexture(const std::string& path) override
    {
        ++requests[path];
        return path == "a.bmp" ? 11 : 22;
    }
};

class Batches : public ::testing::Test {
protected:
    void SetUp() override { SetTextureSource(&textures); }
    void TearDown() override { SetTextureSource(nullptr); }
    CountingTextures textures;
};

TEST_F(Batches, OneOpaqueBatchPerTextureAndOnePerTransparencyText)
{
    const float t1 = 0.3f;
    const float t2 = std::nextafter(0.3f, 1.0f); // prints differently
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(0, 128, 0), Vertex(128, 128, 0)};
    m.textures = {Texture("a.bmp"), Texture("b.bmp"), Texture("unused.bmp")};
    m.faces = {Face(0, 1, 2, 1, t1), Face(0, 1, 2, 0), Face(1, 2, 3, 1, t2), Face(1, 3, 2, 0),
               Face(0, 1, 3, -1), Face(2, 3, 0, 1, t1), Face(0, 2, 3, 1)};
    m.faces[1].u = {0.1f, 0.2f, 0.3f};
    T3DObject o;
    LoadModel(o, m);
    o.BuildBatches();
    EXPECT_EQ(o.renderMode, RenderBatches);
    ASSERT_EQ(o.batches.size(), 4u);

    const TFaceArray& a = o.batches[0];
    EXPECT_EQ(a.kind, TFaceKind::OpaqueTriangles);
    EXPECT_EQ(a.texture, 11u);
    EXPECT_EQ(a.transparency, 0.0f);
    EXPECT_EQ(a.count, 6);
    ASSERT_EQ(a.vertices.size(), 6u);
    EXPECT_EQ(a.vertices[0].u, 0.1f);
    EXPECT_EQ(a.vertices[1].x, 1.0f); // corner 1 of face 1 is vertex 1 in view units
    EXPECT_EQ(a.vertices[4].x, 1.0f);
    EXPECT_EQ(a.vertices[4].y, 1.0f); // face 3 corner 1 is vertex 3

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
    EXPECT_EQ(o.batches[0].vertices[2].z, 4.0f);
    o.BuildBatches();
    EXPECT_EQ(o.batches.size(), 1u) << "a rebuild replaces the old batches";
    EXPECT_EQ(o.batches[0].vertices[2].z, 0.0f);
}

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
