// The level's frame and picking on a real Mesa context, on small levels written with the level
// writer, read back as pixels. The harness camera looks along +z (+x right, +y down); the walls
// stand in planes of constant z.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "gl_harness.h"
#include "gl_test_support.h"
#include "level/level_pick.h"
#include "level/level_renderer.h"
#include "level/orv_level.h"
#include "level_test_support.h"
#include "render3d/bound_texture.h"
#include "render3d/ftl_writer.h"
#include "render3d/texture_source.h"
#include "script/script_obj.h"

namespace dodari {
namespace {

using test::GlHarness;

constexpr int kSize = 128;
constexpr int kTolerance = 3;
const QRgb kGrey = qRgb(64, 64, 64);
const QRgb kRed = qRgb(255, 0, 0);

// One-colour textures made on the current context: paths naming "grey" or "red" get that
// colour, any other white.
class SolidTextures : public ITextureSource {
public:
    std::uint32_t GetTexture(const std::string& path) override
    {
        QRgb colour = qRgb(255, 255, 255);
        if (path.find("grey") != std::string::npos)
            colour = kGrey;
        else if (path.find("red") != std::string::npos)
            colour = kRed;
        auto found = names_.find(colour);
        if (found != names_.end())
            return found->second;
        const GLubyte texels[16] = {
            static_cast<GLubyte>(qRed(colour)), static_cast<GLubyte>(qGreen(colour)), static_cast<GLubyte>(qBlue(colour)), 255,
            static_cast<GLubyte>(qRed(colour)), static_cast<GLubyte>(qGreen(colour)), static_cast<GLubyte>(qBlue(colour)), 255,
            static_cast<GLubyte>(qRed(colour)), static_cast<GLubyte>(qGreen(colour)), static_cast<GLubyte>(qBlue(colour)), 255,
            static_cast<GLubyte>(qRed(colour)), static_cast<GLubyte>(qGreen(colour)), static_cast<GLubyte>(qBlue(colour)), 255};
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        NoteBoundTexture(name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        names_[colour] = name;
        return name;
    }

private:
    std::map<QRgb, GLuint> names_;
};

// A wall from (x0, y0) to (x1, y1) in the plane z, in view units, written in file units.
fixtures::LevelFace wall(float x0, float y0, float x1, float y1, float z, std::int32_t texture,
                         float transparency = 0.0f)
{
    const float s = 128.0f;
    fixtures::LevelFace f;
    f.quad = true;
    f.textureId = texture;
    f.transparency = transparency;
    f.vertices[0] = {x0 * s, y0 * s, z * s, 0, 0};
    f.vertices[1] = {x1 * s, y0 * s, z * s, 1, 0};
    f.vertices[2] = {x0 * s, y1 * s, z * s, 0, 1};
    f.vertices[3] = {x1 * s, y1 * s, z * s, 1, 1};
    return f;
}

// What OpenGL makes of a texel (one grey level for all channels) drawn over dst.
QRgb Blend(QRgb dst, float texel, float alpha, GLenum srcFactor, GLenum dstFactor)
{
    auto channel = [&](int d) {
        const float D = d / 255.0f;
        const float s = srcFactor == GL_ONE ? 1.0f : srcFactor == GL_ZERO ? 0.0f : alpha;
        const float df = dstFactor == GL_ONE ? 1.0f : dstFactor == GL_ONE_MINUS_SRC_COLOR ? 1.0f - texel : 1.0f - alpha;
        return static_cast<int>(std::lround(std::clamp(texel * s + D * df, 0.0f, 1.0f) * 255.0f));
    };
    return qRgb(channel(qRed(dst)), channel(qGreen(dst)), channel(qBlue(dst)));
}

class LevelRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gl.error(), "");
        gl.makeCurrent();
        ForgetBoundTexture();
        SetTextureSource(&textures);
        blueprint.textures = {{1, "white.bmp"}, {2, "grey.bmp"}};
        // Placed objects: a red square of 0.2 view units, facing the camera, with an empty script.
        TFtlModel model = NewFtlModel();
        model.textures.push_back(test::TextureName("GRAPH\\obj3d\\textures\\red.bmp"));
        test::AddSquare(model, -0.1f, -0.1f, 0.1f, 0.1f, 0.0f, 0);
        game.write("game\\graph\\obj3d\\interactive\\items\\box\\box.ftl", WriteFtl(model));
        game.write("graph\\obj3d\\interactive\\items\\box\\box.asl", "ON INIT {\r\n}\r\n");
    }
    void TearDown() override
    {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        SetTextureSource(nullptr);
    }

    // A box placed at (x, y, z) in view units.
    void place(float x, float y, float z)
    {
        const auto n = static_cast<std::int32_t>(blueprint.objects.size());
        blueprint.objects.push_back({"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\BOX\\BOX.TEO",
                                {x * 128.0f, y * 128.0f, z * 128.0f}, {0.0f, 270.0f, 0.0f}, n + 1});
    }
    // LLF colours: every vertex of every face the same.
    void load(std::uint32_t colour = 0xFFFFFF, std::int32_t vertexLimit = 3000)
    {
        std::size_t vertices = 0;
        for (const auto& cell : blueprint.cells)
            for (const auto& f : cell.faces)
                vertices += f.quad ? 4 : 3;
        blueprint.colours.assign(vertices, colour);
        game.load();
        level.Load(test::levelFiles(blueprint), {.catalogue = &game.catalogue, .textures = &textures, .vertexLimit = vertexLimit});
        ASSERT_TRUE(level.problems.empty()) << level.problems.front();
        ForgetBoundTexture();
    }
    QImage draw()
    {
        gl.beginFrame();
        DrawLevel(level, gl.camera(), 0);
        return gl.grab();
    }
    QPoint at(float x, float y, float z)
    {
        gl.beginFrame();
        return gl.project(x, y, z);
    }

    GlHarness gl{kSize, kSize};
    SolidTextures textures;
    test::LevelGame game;
    fixtures::LevelBlueprint blueprint;
    TOrv_Level level;
};

TEST_F(LevelRender, VertexLightingTintsOpaqueFacesAndLeavesTranslucentOnesUnlit)
{
    blueprint.cell(0, 0).faces = {wall(-0.7f, -0.3f, -0.1f, 0.3f, 0.5f, 1), wall(0.1f, -0.3f, 0.7f, 0.3f, 0.5f, 1, 0.5f)};
    load(0xFF0000);
    const QPoint opaque = at(-0.4f, 0, 0.5f);
    const QPoint translucent = at(0.4f, 0, 0.5f);
    const QRgb halfWhite = Blend(gl.background(), 1.0f, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    level.vertexLighting = true;
    const QImage lit = draw();
    EXPECT_TRUE(test::PixelNear(lit, opaque, kRed, kTolerance, "lit"));
    EXPECT_TRUE(test::PixelNear(lit, translucent, halfWhite, kTolerance, "lit"));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    level.vertexLighting = false;
    const QImage plain = draw();
    EXPECT_TRUE(test::PixelNear(plain, opaque, qRgb(255, 255, 255), kTolerance, "plain"));
    EXPECT_TRUE(test::PixelNear(plain, translucent, halfWhite, kTolerance, "plain"));

    // The frame ends with depth writes on and blending off, whatever it drew.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(LevelRender, TranslucentBatchesBlendByTheLevelTable)
{
    const QRgb bg = gl.background();
    const float grey = 64 / 255.0f;
    const struct {
        float t;
        QRgb expected;
        int alpha; // read back: the background's 0 plus what the blend writes
    } cases[] = {
        {-0.5f, Blend(bg, grey, 0.5f, GL_ZERO, GL_ONE_MINUS_SRC_COLOR), 0},
        {0.5f, Blend(bg, grey, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), 64},
        {1.5f, Blend(bg, grey, 0.5f, GL_ONE, GL_ONE), 128},
        {2.5f, Blend(bg, grey, 0.5f, GL_ONE, GL_ONE), 128},
    };
    for (const auto& c : cases) {
        level.Clear();
        blueprint.cells.clear();
        blueprint.cell(0, 0).faces = {wall(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 2, c.t)};
        load();
        const QImage image = draw();
        const QPoint centre = at(0, 0, 0.5f);
        const std::string label = "t" + std::to_string(c.t);
        EXPECT_TRUE(test::PixelNear(image, centre, c.expected, kTolerance, label));
        EXPECT_NEAR(qAlpha(image.pixel(centre)), c.alpha, kTolerance) << label;
    }
}

TEST_F(LevelRender, AdditiveBatchesInARowEachSetTheirOwnAlpha)
{
    // Two additive batches over the same spot: both add their texel; the alpha each writes is
    // its own t - 1 or t - 2, so the second batch set its colour again although both add.
    const QRgb bg = gl.background();
    const QRgb twice = Blend(Blend(bg, 64 / 255.0f, 1, GL_ONE, GL_ONE), 64 / 255.0f, 1, GL_ONE, GL_ONE);
    const struct {
        float first, second;
        int alpha;
    } cases[] = {{1.5f, 2.5f, 255}, {1.5f, 2.25f, 191}, {1.25f, 2.5f, 191}};
    for (const auto& c : cases) {
        level.Clear();
        blueprint.cells.clear();
        blueprint.cell(0, 0).faces = {wall(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 2, c.first),
                                 wall(-0.5f, -0.5f, 0.5f, 0.5f, 0.4f, 2, c.second)};
        load();
        const QImage image = draw();
        const QPoint centre = at(0, 0, 0.5f);
        const std::string label = std::to_string(c.first) + "_" + std::to_string(c.second);
        EXPECT_TRUE(test::PixelNear(image, centre, twice, kTolerance, label));
        EXPECT_NEAR(qAlpha(image.pixel(centre)), c.alpha, kTolerance) << label;
    }
}

TEST_F(LevelRender, AFirstBatchOfExactlyOneKeepsTheBlendStateItFinds)
{
    blueprint.cell(0, 0).faces = {wall(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 2, 1.0f)};
    load();
    gl.beginFrame();
    // What the objects' pass may have left: a multiplying blend. The t = 1.0 batch draws with it
    // instead of adding, because the frame's blend value already is 1.0.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    DrawLevel(level, gl.camera(), 0);
    const QImage image = gl.grab();
    const QRgb bg = gl.background();
    const float g = 64 / 255.0f;
    const QRgb multiplied = qRgb(qRound(qRed(bg) * g), qRound(qGreen(bg) * g), qRound(qBlue(bg) * g));
    EXPECT_TRUE(test::PixelNear(image, at(0, 0, 0.5f), multiplied, kTolerance));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ZERO);
    EXPECT_EQ(destination, GL_SRC_COLOR);
    GLfloat colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[3], 1.0f);
}

TEST_F(LevelRender, ALeafOutOfViewIsNotDrawnButItsObjectCanStillBePicked)
{
    // One wall per leaf; a box in front of each; the second pair lies far to the side.
    blueprint.cellsX = 2;
    blueprint.cell(0, 0).faces = {wall(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 1)};
    blueprint.cell(1, 0).faces = {wall(29.5f, -0.5f, 30.5f, 0.5f, 0.5f, 1)};
    place(0, 0, 0);
    place(30, 0, 0);
    load(0xFFFFFF, 4);
    ASSERT_EQ(level.levelObjects.size(), 2u);
    TScriptObj* inView = level.levelObjects[0].script.get();
    TScriptObj* aside = level.levelObjects[1].script.get();

    const QImage image = draw();
    ASSERT_EQ(level.visibleCubes.size(), 1u);
    EXPECT_EQ(level.visibleObjects, std::vector<TScriptObj*>{inView});
    EXPECT_TRUE(test::PixelNear(image, at(0, 0, 0), kRed, kTolerance, "box"));
    EXPECT_TRUE(test::PixelNear(image, at(0.4f, 0.4f, 0.5f), qRgb(255, 255, 255), kTolerance, "wall"));
    EXPECT_EQ(std::count(level.visibleObjects.begin(), level.visibleObjects.end(), aside), 0);

    // Turned towards the second box, without drawing a frame: the pick draws every object.
    gl.camera().SetView({30, 0, -2}, {30, 0, 0}, {0, -1, 0});
    const QPoint mouse = at(30, 0, 0);
    for (const TPickMethod method : {TPickMethod::Selection, TPickMethod::ColourIds}) {
        const TLevelPick pick = PickLevelObject(level, gl.camera(), mouse.x(), mouse.y(), method);
        EXPECT_EQ(pick.index, 1) << PickMethodName(method);
        EXPECT_EQ(pick.method, method);
    }
}

TEST_F(LevelRender, PickReturnsTheNearestObjectUnderTheMouse)
{
    blueprint.cell(0, 0).faces = {wall(-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1)};
    place(-0.4f, 0, 0);    // 0
    place(0.4f, 0, 0);     // 1
    place(0.45f, 0, -0.5f); // 2: nearer the eye, over most of 1
    load();
    ASSERT_EQ(level.levelObjects.size(), 3u);
    const struct {
        float x, y, z;
        int index;
    } cases[] = {{-0.4f, 0, 0, 0}, {0.32f, 0.05f, 0, 1}, {0.45f, 0, -0.5f, 2}, {0, 0.6f, 1.0f, -1}};
    std::vector<QPoint> mice;
    for (const auto& c : cases)
        mice.push_back(at(c.x, c.y, c.z));
    const QImage before = draw();
    const auto planes = gl.camera().planes;
    for (const TPickMethod method : {TPickMethod::Selection, TPickMethod::ColourIds, TPickMethod::Automatic}) {
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const auto& c = cases[k];
            const TLevelPick pick = PickLevelObject(level, gl.camera(), mice[k].x(), mice[k].y(), method);
            EXPECT_EQ(pick.index, c.index) << PickMethodName(method) << " at " << c.x << ", " << c.y;
            EXPECT_TRUE(pick.problem.empty()) << pick.problem;
            if (method == TPickMethod::Automatic)
                EXPECT_EQ(pick.method, c.index >= 0 ? TPickMethod::Selection : TPickMethod::ColourIds);
            else
                EXPECT_EQ(pick.method, method);
        }
    }
    // Picking leaves the panel's picture, matrices and culling planes alone.
    const QImage after = gl.grab();
    EXPECT_EQ(test::CountDifferent(before, after, 0), 0);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(gl.camera().planes[p].d, planes[p].d);
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    EXPECT_EQ(test::CountDifferent(draw(), before, 0), 0);
}

TEST_F(LevelRender, WireframeDrawsEveryPassAsLines)
{
    blueprint.cell(0, 0).faces = {wall(-0.6f, -0.6f, 0.6f, 0.6f, 0.5f, 1), wall(-0.3f, -0.3f, 0.3f, 0.3f, 0.4f, 2, 0.5f)};
    place(0, 0, 0);
    load();
    const QImage filled = draw();
    EXPECT_FALSE(LevelWireframe());
    SetLevelWireframe(true);
    EXPECT_TRUE(LevelWireframe());
    const QImage lines = draw();
    EXPECT_TRUE(LevelWireframe()); // the draw leaves the switch alone
    SetLevelWireframe(false);
    const QPoint inside = at(-0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(test::PixelNear(filled, inside, qRgb(255, 255, 255), kTolerance, "filled"));
    EXPECT_TRUE(test::PixelNear(lines, inside, gl.background(), kTolerance, "lines"));
    // Some of the lines: the walls' and the box's edges.
    EXPECT_GT(test::CountNear(lines, qRgb(255, 255, 255), kTolerance), 20);
    EXPECT_GT(test::CountNear(lines, kRed, kTolerance), 10);
    EXPECT_LT(test::CountNear(lines, kRed, kTolerance), test::CountNear(filled, kRed, kTolerance) / 2);
}

} // namespace
} // namespace dodari
