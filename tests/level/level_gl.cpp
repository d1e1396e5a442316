// The octree's culled walk drawing the opaque batches of visible leaves, read back as pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>

#include "gl_harness.h"
#include "level/octree_cube.h"
#include "render3d/bound_texture.h"

namespace dodari {
namespace {

using test::GlHarness;

constexpr int kSize = 128;

// A square of half size h around (cx, cy) in the plane z, in one colour.
TFaceOctree square(float cx, float cy, float z, float h, float r, float g, float b)
{
    TFaceOctree f;
    f.quad = true;
    f.textured = true;
    f.texture = 0;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int i = 0; i < 4; ++i)
        f.vertices[i] = {0, 0, r, g, b, cx + corners[i][0], cy + corners[i][1], z};
    f.ComputeCentre();
    return f;
}

bool near(QRgb a, int r, int g, int b)
{
    return std::abs(qRed(a) - r) <= 3 && std::abs(qGreen(a) - g) <= 3 && std::abs(qBlue(a) - b) <= 3;
}

class OctreeDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gl.error(), "");
        gl.makeCurrent();
        glDisable(GL_TEXTURE_2D);
        ForgetBoundTexture();
    }

    QImage draw(TOctreeCube& root, bool coloured)
    {
        gl.beginFrame();
        glColor3f(1, 1, 1);
        cubes.clear();
        objects.clear();
        root.Visit(gl.camera().planes.data(), cubes, objects, coloured);
        return gl.grab();
    }

    GlHarness gl{kSize, kSize};
    std::vector<TOctreeCube*> cubes;
    std::vector<TScriptObj*> objects;
};

TEST_F(OctreeDraw, VisibleLeavesDrawTheirOpaqueBatchesLitOrPlain)
{
    TOctreeCube root;
    root.AddFace(square(-0.4f, 0, 0, 0.2f, 1, 0, 0));
    root.AddFace(square(0.4f, 0, 0, 0.2f, 0, 0, 1));
    root.AddFace(square(30, 0, 0, 0.2f, 0, 1, 0)); // far to the side: culled
    root.Build(4, {0});
    root.Prune();

    QImage lit = draw(root, true);
    EXPECT_EQ(cubes.size(), 2u);
    gl.beginFrame();
    const QPoint left = gl.project(-0.4f, 0, 0);
    const QPoint right = gl.project(0.4f, 0, 0);
    EXPECT_TRUE(near(lit.pixel(left), 255, 0, 0)) << std::hex << lit.pixel(left);
    EXPECT_TRUE(near(lit.pixel(right), 0, 0, 255)) << std::hex << lit.pixel(right);
    EXPECT_EQ(lit.pixel(gl.project(0, 0, 0)), gl.background());

    QImage plain = draw(root, false);
    EXPECT_TRUE(near(plain.pixel(left), 255, 255, 255)) << std::hex << plain.pixel(left);
    test::SavePicture(lit, "octree_lit");
}

TEST_F(OctreeDraw, LeafBeyondTheLimitDrawsEveryBatchFromItsOwnFirstVertex)
{
    // Ten squares sharing one centre cannot be split: one leaf, one quad per batch. Drawn
    // smallest first at one depth, each ring between two squares shows the larger one's colour.
    TOctreeCube root;
    for (int i = 0; i < 10; ++i)
        root.AddFace(square(0, 0, 0, 0.07f * (i + 1), i / 9.0f, 1 - i / 9.0f, 0.5f));
    root.Build(4, {0});
    ASSERT_FALSE(root.subdivided);
    ASSERT_EQ(root.arrays->opaque.size(), 10u);
    EXPECT_EQ(root.arrays->opaque[9].firstVertex, 36u);

    glDepthFunc(GL_LESS);
    const QImage picture = draw(root, true);
    test::SavePicture(picture, "octree_rings");
    gl.beginFrame();
    for (int i = 0; i < 10; ++i) {
        const QPoint p = gl.project(0.07f * i + 0.035f, 0.01f, 0);
        EXPECT_TRUE(near(picture.pixel(p), qRound(i / 9.0f * 255), qRound((1 - i / 9.0f) * 255), 128))
            << "ring " << i << ": " << std::hex << picture.pixel(p);
    }
}

} // namespace
} // namespace dodari
