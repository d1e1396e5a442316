/*
 * Draws small FTL models with a real OpenGL context and checks the pixels that T3DObject's render
 * paths produce. The ObjectRender fixture builds the harness (context and framebuffer), then the
 * texture game, then a texture provider pointed at its catalogue. Each test builds a model, loads
 * it, picks a render mode, draws one frame and compares chosen pixels or pixel counts with
 * expected colours. Blend works out blended colours the way OpenGL does for the factor pairs in
 * use. The last tests cover the level's split into opaque and translucent passes, still drawing,
 * and texture binding between frames.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gl_test_support.h"
#include "render3d/object_owner.h"
#include "render3d/object_renderer.h"
#include "render3d/tex_provider.h"

namespace dodari {
namespace {

using namespace dodari::test;

constexpr int kSize = 128;
// Allowed difference per channel in most colour checks; the box and line colours use 8.
constexpr int kTolerance = 3;

class ObjectRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A harness without a context makes every later call meaningless, so the fatal assertion
        // ends the test before its body runs.
        ASSERT_EQ(gl.error(), "");
        gl.makeCurrent();
        provider.SetCatalogue(&game.catalogue);
    }

    // Texture 0 is the quad picture, 1 grey, 2 light.
    static TFtlModel Model()
    {
        TFtlModel m = NewFtlModel();
        m.textures = {TextureName(kQuadTexture), TextureName(kGreyTexture), TextureName(kLightTexture)};
        return m;
    }

    QImage draw(T3DObject& object)
    {
        gl.beginFrame();
        object.Render(0);
        return gl.grab();
    }

    // beginFrame clears the framebuffer, so this is called before drawing or after a grab, never
    // in between; it also resets the model-view matrix to the camera view that project reads.
    QPoint at(float x, float y, float z = 0.0f)
    {
        gl.beginFrame();
        return gl.project(x, y, z);
    }

    // Member order matters: gl is built first and destroyed last, so the context exists for the
    // whole life of game and provider.
    GlHarness gl{kSize, kSize};
    TextureGame game;
    TTexProvider provider;
};

// Blend results of a grey (64) texel over the background, computed as OpenGL does.
QRgb Blend(QRgb dst, float texel, float alpha, GLenum srcFactor, GLenum dstFactor)
{
    // Each channel is texel times the source factor plus background times the destination factor,
    // clamped to 0..1. With background green 128, texel 64 and alpha 0.5 under SRC_ALPHA and
    // ONE_MINUS_SRC_ALPHA: 0.251 x 0.5 + 0.502 x 0.5 = 0.376, giving 96. Only ONE, ZERO and alpha
    // are told apart for the source, and only ONE, ONE_MINUS_SRC_COLOR and one minus alpha for the
    // destination.
    auto channel = [&](int d) {
        const float D = d / 255.0f;
        const float s = srcFactor == GL_ONE ? 1.0f : srcFactor == GL_ZERO ? 0.0f : alpha;
        const float df = dstFactor == GL_ONE ? 1.0f
                         : dstFactor == GL_ONE_MINUS_SRC_COLOR ? 1.0f - texel
                                                              : 1.0f - alpha;
        return static_cast<int>(std::lround(std::clamp(texel * s + D * df, 0.0f, 1.0f) * 255.0f));
    };
    return qRgb(channel(qRed(dst)), channel(qGreen(dst)), channel(qBlue(dst)));
}

TEST_F(ObjectRender, TexturedFacesShowTheirTexelsAndKeyedBlackIsNotDrawn)
{
    TFtlModel m = Model();
    AddSquare(m, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 0);
    // The three face-drawing modes must give the same picture; RenderBatches needs BuildBatches
    // first, as in every test here.
    for (std::uint8_t mode : {RenderFaces, RenderFacesAndLines, RenderBatches}) {
        T3DObject o;
        LoadModel(o, m);
        if (mode == RenderBatches)
            o.BuildBatches();
        o.renderMode = mode;
        const QImage image = draw(o);
        const std::string label = "mode" + std::to_string(mode);
        // v = 0 is the picture's top row, at the square's top (y grows downwards).
        // Points away from the diagonal edge that mode 4 draws.
        EXPECT_TRUE(PixelNear(image, at(-0.35f, -0.15f), qRgb(255, 0, 0), kTolerance, label));
        EXPECT_TRUE(PixelNear(image, at(0.25f, -0.25f), qRgb(0, 255, 0), kTolerance, label));
        EXPECT_TRUE(PixelNear(image, at(-0.25f, 0.25f), qRgb(0, 0, 255), kTolerance, label));
        // (0.35, 0.15) lies in the bottom-right quarter, where the texture is black.
        EXPECT_TRUE(PixelNear(image, at(0.35f, 0.15f), gl.background(), kTolerance, label + " keyed black"));
        // x = 0.8 is beyond the square's right edge at 0.5.
        EXPECT_TRUE(PixelNear(image, at(0.8f, 0.0f), gl.background(), kTolerance, label + " outside"));
    }
}

TEST_F(ObjectRender, AFaceWithoutTextureAppearsOnlyAsPointsAndWireFrame)
{
    TFtlModel m = Model();
    // Texture index -1 gives the faces no texture.
    AddSquare(m, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, -1);
    // Only points and wireframe draw anything for untextured faces; the face modes and batches
    // skip them.
    const struct {
        std::uint8_t mode;
        bool drawn;
    } cases[] = {{RenderNothing, false}, {RenderPoints, true},      {RenderWireframe, true},
                 {RenderFaces, false},   {RenderFacesAndLines, false}, {RenderBatches, false}};
    for (const auto& c : cases) {
        T3DObject o;
        LoadModel(o, m);
        if (c.mode == RenderBatches)
            o.BuildBatches();
        o.renderMode = c.mode;
        const QImage image = draw(o);
        const int marked = CountDifferent(image, gl.background(), kTolerance);
        EXPECT_EQ(marked > 0, c.drawn) << "mode " << int(c.mode) << ": " << marked << " pixels";
        if ((marked > 0) != c.drawn)
            KeepPicture(image, "mode" + std::to_string(c.mode));
    }
    // An object with no model loaded draws nothing, even in face mode.
    T3DObject unloaded;
    unloaded.renderMode = RenderFaces;
    EXPECT_EQ(CountDifferent(draw(unloaded), gl.background(), kTolerance), 0);
}

TEST_F(ObjectRender, PointsAreBlack)
{
    TFtlModel m = Model();
    AddSquare(m, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 1);
    T3DObject o;
    LoadModel(o, m);
    o.renderMode = RenderPoints;
    const QImage image = draw(o);
    const int black = CountNear(image, qRgb(0, 0, 0), kTolerance);
    // At least the square's four corners appear as points.
    EXPECT_GE(black, 4);
    // Every marked pixel is black, so nothing else was drawn.
    EXPECT_EQ(CountDifferent(image, gl.background(), kTolerance), black);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D) && glIsEnabled(GL_ALPHA_TEST)) << "points restore the frame state";
}

TEST_F(ObjectRender, WireFrameGreysCornersThatFaceAway)
{
    SetButtonFaceColour(0x003264C8); // red 200, green 100, blue 50
    TFtlModel m = Model();
    // Three triangles, each with one normal for all its corners: away from the eye, towards it,
    // and across the view direction (dot product exactly 0).
    const TVector3 normals[3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        // Triangle i starts at view x -0.75 + 0.5 i and is 40 file units (about 0.31 view units)
        // wide, so each lies inside the strip checked below.
        const float x0 = (-0.75f + 0.5f * i) * 128.0f;
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.push_back(Vertex(x0, -40, 0, normals[i]));
        m.vertices.push_back(Vertex(x0 + 40, 40, 0, normals[i]));
        m.vertices.push_back(Vertex(x0, 40, 0, normals[i]));
        m.faces.push_back(Face(base, base + 1, base + 2, -1));
    }
    T3DObject o;
    LoadModel(o, m);
    o.renderMode = RenderWireframe;
    const QImage image = draw(o);
    // Restored before the checks so the changed colour does not reach later tests.
    SetButtonFaceColour(0xF0F0F0);
    // Each channel is 13 below the button face colour set above.
    const QRgb grey = qRgb(187, 87, 37);
    const QRgb white = qRgb(255, 255, 255);
    for (int i = 0; i < 3; ++i) {
        const int left = at(-0.8f + 0.5f * i, 0.0f).x();
        const int right = at(-0.3f + 0.5f * i, 0.0f).x();
        // A strip from view x -0.8 + 0.5 i to -0.3 + 0.5 i, over the full height of the picture.
        const QImage part = image.copy(left, 0, right - left, kSize);
        const int greyCount = CountNear(part, grey, 4);
        const int whiteCount = CountNear(part, white, 4);
        if (i == 0) {
            EXPECT_GT(greyCount, 10);
            EXPECT_EQ(whiteCount, 0);
        } else {
            // The triangle facing the eye and the one seen edge on (dot product 0) are both drawn
            // white.
            EXPECT_EQ(greyCount, 0) << "triangle " << i;
            EXPECT_GT(whiteCount, 10) << "triangle " << i;
        }
        if (HasFailure())
            KeepPicture(image);
    }
}

TEST_F(ObjectRender, TransparencyValuesBlendByTheirTable)
{
    const QRgb bg = gl.background();
    const float grey = 64 / 255.0f;
    // Each transparency value picks a blend pair: between 0 and 1 ordinary alpha blending; 1.5
    // additive for faces but ONE with ONE_MINUS_SRC_COLOR for batches; 2.5 additive in both;
    // negative values ZERO with ONE_MINUS_SRC_COLOR. Alpha 0.5 only matters for the SRC_ALPHA
    // pair.
    const struct {
        float t;
        std::uint8_t mode;
        QRgb expected;
    } cases[] = {
        {0.5f, RenderFaces, Blend(bg, grey, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)},
        {0.5f, RenderBatches, Blend(bg, grey, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)},
        {1.5f, RenderFaces, Blend(bg, grey, 0.5f, GL_ONE, GL_ONE)},
        {1.5f, RenderBatches, Blend(bg, grey, 0.5f, GL_ONE, GL_ONE_MINUS_SRC_COLOR)},
        {2.5f, RenderFaces, Blend(bg, grey, 0.5f, GL_ONE, GL_ONE)},
        {2.5f, RenderBatches, Blend(bg, grey, 0.5f, GL_ONE, GL_ONE)},
        {-0.5f, RenderFaces, Blend(bg, grey, 0.5f, GL_ZERO, GL_ONE_MINUS_SRC_COLOR)},
        {-0.5f, RenderBatches, Blend(bg, grey, 0.5f, GL_ZERO, GL_ONE_MINUS_SRC_COLOR)},
    };
    for (const auto& c : cases) {
        TFtlModel m = Model();
        // Texture 1 is flat grey, so every expected colour is one texel blended over the
        // background.
        AddSquare(m, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 1, c.t);
        T3DObject o;
        LoadModel(o, m);
        if (c.mode == RenderBatches)
            o.BuildBatches();
        o.renderMode = c.mode;
        const std::string label = "t" + std::to_string(c.t) + "_mode" + std::to_string(c.mode);
        EXPECT_TRUE(PixelNear(draw(o), at(0.0f, 0.0f), c.expected, kTolerance, label));
    }
    // Additive values add to what is behind; negative ones darken it.
    EXPECT_GT(qGreen(cases[2].expected), qGreen(bg));
    EXPECT_LT(qGreen(cases[6].expected), qGreen(bg));
}

TEST_F(ObjectRender, ATranslucentObjectBlendsItsOpaqueFaces)
{
    const QRgb expected = Blend(gl.background(), 64 / 255.0f, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (std::uint8_t mode : {RenderFaces, RenderFacesAndLines, RenderBatches}) {
        TFtlModel m = Model();
        AddSquare(m, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 1);
        T3DObject o;
        LoadModel(o, m);
        if (mode == RenderBatches)
            o.BuildBatches();
        o.renderMode = mode;
        // Object transparency 0.5 blends faces that are opaque by their own value with SRC_ALPHA
        // and ONE_MINUS_SRC_ALPHA.
        o.transparency = 0.5f;
        EXPECT_TRUE(PixelNear(draw(o), at(0.0f, 0.0f), expected, kTolerance, "mode" + std::to_string(mode)));
        // After drawing, blending is off and depth writes are back on.
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLboolean depthMask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_TRUE(depthMask);
    }
}

TEST_F(ObjectRender, BatchesLookLikeFacesDrawnOneByOne)
{
    TFtlModel m = Model();
    AddSquare(m, -0.7f, -0.7f, 0.1f, 0.1f, 0.2f, 0);          // opaque, behind
    AddSquare(m, -0.3f, -0.3f, 0.6f, 0.6f, 0.0f, 1, 0.5f);    // half transparent over it
    AddSquare(m, -0.6f, 0.2f, 0.0f, 0.7f, -0.1f, 2, 2.5f);    // additive
    AddSquare(m, 0.2f, -0.7f, 0.7f, -0.2f, -0.1f, 1, -0.5f);  // darkening
    AddSquare(m, 0.3f, 0.3f, 0.7f, 0.7f, 0.1f, 2);            // opaque, partly under the first translucent one
    T3DObject faces;
    LoadModel(faces, m);
    faces.renderMode = RenderFaces;
    const QImage one = draw(faces);
    T3DObject batches;
    LoadModel(batches, m);
    batches.BuildBatches();
    const QImage array = draw(batches);
    // At most 81 of the 16384 pixels may differ between the two paths.
    EXPECT_LE(CountDifferent(one, array, kTolerance), kSize * kSize / 200);
    // More than 4096 pixels must differ from the background, which shows the scene was drawn at
    // all.
    EXPECT_GT(CountDifferent(one, gl.background(), kTolerance), kSize * kSize / 4);
    if (HasFailure()) {
        KeepPicture(one, "faces");
        KeepPicture(array, "batches");
    }
}

TEST_F(ObjectRender, LargeModelsDrawnAsSplitBatchesLookLikeFacesDrawnOneByOne)
{
    // Thousands of small squares, so every texture's batch is split: an opaque floor with every
    // fifth square half transparent, and over it a layer of overlapping half-transparent squares
    // of the four-colour texture, where the order of the faces decides the blended colours. That
    // texture comes last, so that face-by-face drawing and batches (which take translucent faces
    // texture by texture) put the layer over the floor's translucent squares alike.
    TFtlModel m = NewFtlModel();
    m.textures = {TextureName(kGreyTexture), TextureName(kLightTexture), TextureName(kQuadTexture)};
    // 40 x 40 squares per layer, 3200 squares in all: 6400 faces and 12800 vertices, within the
    // 16-bit index range.
    constexpr int kCells = 40;
    const float cell = 1.6f / kCells;
    int n = 0;
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const float x = -0.8f + c * cell;
            const float y = -0.8f + r * cell;
            // The texture index changes every 8 cells in each direction, cycling through the three
            // textures; every fifth square (n % 5 == 4) is half transparent.
            AddSquare(m, x, y, x + cell, y + cell, 0.2f, static_cast<std::int16_t>((r / 8 + c / 8) % 3),
                      n++ % 5 == 4 ? 0.5f : 0.0f);
        }
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const float x = -0.8f + c * cell;
            const float y = -0.8f + r * cell;
            // Each layer square is 2.5 cells wide and 1.5 cells tall, so it overlaps its
            // neighbours, and it sits nearer the eye at z = -0.1.
            AddSquare(m, x, y, x + 2.5f * cell, y + 1.5f * cell, -0.1f, 2, 0.5f);
        }
    T3DObject faces;
    LoadModel(faces, m);
    faces.renderMode = RenderFaces;
    const QImage one = draw(faces);
    T3DObject batches;
    LoadModel(batches, m);
    batches.BuildBatches();
    std::size_t layerBatches = 0;
    for (const TFaceArray& b : batches.batches)
        layerBatches += b.kind == TFaceKind::TranslucentTriangles && b.texture == batches.batches.back().texture;
    ASSERT_GT(layerBatches, 1u) << "the overlapping layer needs several batches";
    const QImage array = draw(batches);
    EXPECT_LE(CountDifferent(one, array, kTolerance), kSize * kSize / 200);
    // More than half the picture (8192 pixels) must be covered.
    EXPECT_GT(CountDifferent(one, gl.background(), kTolerance), kSize * kSize / 2);
    if (HasFailure()) {
        KeepPicture(one, "faces");
        KeepPicture(array, "batches");
    }
}

// An owner at the origin with no rotation, acting as a host that holds the given object.
class FakeOwner : public IObjectOwner {
public:
    explicit FakeOwner(T3DObject* object) : object_(object) {}
    TVector3 OwnerPosition() const override { return {}; }
    TVector3 OwnerAngles() const override { return {}; }
    T3DObject* OwnerObject() override { return object_; }

private:
    T3DObject* object_;
};

TEST_F(ObjectRender, TheSelectedObjectsBoxIsGreen)
{
    const QRgb green = qRgb(0, 255, 0);
    const QRgb attachedGreen = qRgb(153, 204, 153);
    TFtlModel m = Model();
    AddSquare(m, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 1);
    T3DObject o;
    LoadModel(o, m);
    o.renderMode = RenderFaces;
    // Unselected, the object shows no box pixels at all.
    EXPECT_EQ(CountNear(draw(o), green, 8), 0);

    o.SetSelected(true);
    QImage image = draw(o);
    EXPECT_GT(CountNear(image, green, 8), 100);
    // The box leaves the face's centre grey.
    EXPECT_TRUE(PixelNear(image, at(0.0f, 0.0f), qRgb(64, 64, 64), kTolerance, "inside the box"));
    o.SetSelected(false);

    // An object hanging on a selected host shows its box in a paler green.
    T3DObject host;
    host.selected = true;
    FakeOwner owner(&host);
    o.attached = true;
    o.host = &owner;
    o.ComputeBounds();
    o.renderMode = RenderFaces;
    image = draw(o);
    // With the host selected, the attached object's box takes the paler green and none of the full
    // green.
    EXPECT_GT(CountNear(image, attachedGreen, 8), 100);
    EXPECT_EQ(CountNear(image, green, 8), 0);
    host.selected = false;
    // Once the host is deselected, the attached object shows no box.
    EXPECT_EQ(CountNear(draw(o), attachedGreen, 8), 0);
    // Cleared before the end of the test: o is destroyed after owner, so it must not keep pointing
    // at it.
    o.attached = false;
    o.host = nullptr;
    if (HasFailure())
        KeepPicture(image);
}

TEST_F(ObjectRender, FacesWithLinesDrawGreenEdges)
{
    TFtlModel m = Model();
    AddSquare(m, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 1);
    T3DObject o;
    LoadModel(o, m);
    o.renderMode = RenderFacesAndLines;
    const QImage image = draw(o);
    // More than 100 pixels in the edge green appear only while lines are on.
    EXPECT_GT(CountNear(image, qRgb(51, 204, 51), 8), 100);
    o.renderMode = RenderFaces;
    EXPECT_EQ(CountNear(draw(o), qRgb(51, 204, 51), 8), 0);
}

TEST_F(ObjectRender, LevelPassesSplitOpaqueAndTranslucentFaces)
{
    const QRgb bg = gl.background();
    const QRgb half = Blend(bg, 64 / 255.0f, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (std::uint8_t mode : {RenderFaces, RenderBatches}) {
        for (float objectTransparency : {1.0f, 0.5f}) {
            TFtlModel m = Model();
            AddSquare(m, -0.7f, -0.3f, -0.1f, 0.3f, 0.0f, 1);       // opaque face
            AddSquare(m, 0.1f, -0.3f, 0.7f, 0.3f, 0.0f, 1, 0.5f);   // translucent face
            T3DObject o;
            LoadModel(o, m);
            if (mode == RenderBatches)
                o.BuildBatches();
            o.renderMode = mode;
            o.transparency = objectTransparency;
            const std::string label = "mode" + std::to_string(mode) + "_object" + std::to_string(objectTransparency);
            // Projected before the passes, because at() clears the frame.
            const QPoint left = at(-0.4f, 0.0f);
            const QPoint right = at(0.4f, 0.0f);

            gl.beginFrame();
            o.RenderOpaque(0);
            QImage image = gl.grab();
            // A fully opaque object draws its opaque face in the first pass; at object
            // transparency 0.5 that pass draws nothing.
            EXPECT_TRUE(PixelNear(image, left, objectTransparency == 1.0f ? qRgb(64, 64, 64) : bg, kTolerance,
                                  label + "_opaque"));
            // The translucent face never appears in the opaque pass.
            EXPECT_TRUE(PixelNear(image, right, bg, kTolerance, label + "_opaque"));

            // The level's second pass owns blending and the depth mask.
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            // Draws into the same frame as the opaque pass, without clearing it.
            o.RenderTranslucent();
            // The pass leaves the caller's blending and depth mask as it set them.
            EXPECT_TRUE(glIsEnabled(GL_BLEND));
            GLboolean depthMask = GL_TRUE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
            EXPECT_FALSE(depthMask);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            image = gl.grab();
            // In the second pass the left face, opaque by its own value, is blended only when the
            // whole object is half transparent; the right face is half blended in every case.
            EXPECT_TRUE(PixelNear(image, left, objectTransparency == 1.0f ? qRgb(64, 64, 64) : half, kTolerance,
                                  label + "_translucent"));
            EXPECT_TRUE(PixelNear(image, right, half, kTolerance, label + "_translucent"));
        }
    }
}

TEST_F(ObjectRender, StillDrawingNeitherPosesNorDrawsTheBox)
{
    TFtlModel m = Model();
    AddSquare(m, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 1);
    T3DObject o;
    LoadModel(o, m);
    o.renderMode = RenderFaces;
    o.SetSelected(true);
    gl.beginFrame();
    o.RenderStill();
    const QImage image = gl.grab();
    EXPECT_EQ(CountNear(image, qRgb(0, 255, 0), 8), 0);
    EXPECT_TRUE(PixelNear(image, at(0.0f, 0.0f), qRgb(64, 64, 64), kTolerance));
}

TEST_F(ObjectRender, TexturesMadeBetweenFramesDoNotStealTheBinding)
{
    TFtlModel greyModel = Model();
    AddSquare(greyModel, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 1);
    T3DObject grey;
    LoadModel(grey, greyModel);
    grey.renderMode = RenderFaces;
    EXPECT_TRUE(PixelNear(draw(grey), at(0.0f, 0.0f), qRgb(64, 64, 64), kTolerance, "first"));

    // Building another object's batches creates (and binds) its texture outside any frame.
    TFtlModel lightModel = Model();
    AddSquare(lightModel, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 2);
    T3DObject light;
    LoadModel(light, lightModel);
    // The batches are built between frames, with no beginFrame before them.
    light.BuildBatches();
    // The grey object's next frame must still show grey, not the light texture.
    EXPECT_TRUE(PixelNear(draw(grey), at(0.0f, 0.0f), qRgb(64, 64, 64), kTolerance, "after batches"));

    // Released textures' names come back for new ones; the new texture must still be bound.
    provider.ReleaseAll();
    TFtlModel quadModel = Model();
    AddSquare(quadModel, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 0);
    T3DObject quad;
    LoadModel(quad, quadModel);
    quad.BuildBatches();
    EXPECT_TRUE(PixelNear(draw(grey), at(0.0f, 0.0f), qRgb(64, 64, 64), kTolerance, "after release"));
    // The quad object, whose texture was made after the release, shows its red quarter.
    EXPECT_TRUE(PixelNear(draw(quad), at(-0.35f, -0.15f), qRgb(255, 0, 0), kTolerance, "new texture"));
}

} // namespace
} // namespace dodari
