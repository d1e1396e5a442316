// The OpenGL panel on a real Mesa context: the fixed-function state the views rely on, the clear
// colour, the projection, and the seam through which the views draw.
#include <gtest/gtest.h>

#include <QImage>
#include <QOpenGLContext>
#include <QPalette>
#include <QTest>

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "app/gl_panel.h"
#include "qt_test_environment.h"

namespace dodari {
namespace {

// Saves the frame where CI keeps artifacts, for a failing comparison.
std::string keepImage(const QImage& img, const QString& name) {
    // keepImage only runs when an expectation fails, because gtest evaluates the streamed message
    // only on failure. It saves the frame as a PNG in test::testOutputDir() and returns a sentence
    // to append to that message.
    const QString path = test::testOutputDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    img.save(path);
    return "frame saved as " + path.toStdString();
}

// Only red, green and blue are compared, and alpha is ignored. Each channel may differ by up to
// the tolerance inclusive: with tolerance 2, a red of 253 against 255 passes and 252 fails.
bool closeTo(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Each test gets a fresh 200x150 panel that is shown and has drawn at least one frame. An ASSERT
// failing in SetUp skips the test body, so no test reads GL state from a panel that never
// rendered.
class GlPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel_ = std::make_unique<GlPanel>();
        panel_->resize(200, 150);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        // The tests read GL state and pixels that exist only once a frame has been drawn, so SetUp
        // waits up to 5000 ms for the frame counter to leave zero.
        ASSERT_TRUE(QTest::qWaitFor([this] { return panel_->frameCount() > 0; }, 5000))
            << "the panel never drew a frame";
        ASSERT_TRUE(panel_->renderingReady());
    }
    std::unique_ptr<GlPanel> panel_;
};

TEST_F(GlPanelTest, FixedFunctionStateAfterCreation) {
    // glIsEnabled and glGet query whichever context is current, so the panel's context is made
    // current here and released with doneCurrent at the end.
    panel_->makeCurrent();
    struct Cap {
        const char* name;
        GLenum cap;
        bool on;
    };
    const Cap caps[] = {
        {"DEPTH_TEST", GL_DEPTH_TEST, true},
        {"NORMALIZE", GL_NORMALIZE, true},
        {"ALPHA_TEST", GL_ALPHA_TEST, true},
        {"TEXTURE_2D", GL_TEXTURE_2D, true},
        {"VERTEX_ARRAY", GL_VERTEX_ARRAY, true},
        {"TEXTURE_COORD_ARRAY", GL_TEXTURE_COORD_ARRAY, true},
        {"POLYGON_OFFSET_FILL", GL_POLYGON_OFFSET_FILL, false},
    };
    // glIsEnabled returns a GLboolean, so it is turned into a bool by comparing with GL_TRUE
    // before matching the expected on/off flag.
    for (const Cap& c : caps)
        EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.on) << c.name;

    struct Value {
        const char* name;
        GLenum pname;
        GLint expected;
    };
    const Value values[] = {
        {"DEPTH_FUNC", GL_DEPTH_FUNC, GL_LESS},
        {"ALPHA_TEST_FUNC", GL_ALPHA_TEST_FUNC, GL_NOTEQUAL},
        {"SHADE_MODEL", GL_SHADE_MODEL, GL_SMOOTH},
        {"POLYGON_SMOOTH_HINT", GL_POLYGON_SMOOTH_HINT, GL_NICEST},
        {"PERSPECTIVE_CORRECTION_HINT", GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
        {"MATRIX_MODE", GL_MATRIX_MODE, GL_MODELVIEW},
    };
    for (const Value& v : values) {
        // Starting at -1, a value no tested enum has, makes a query that writes nothing fail the
        // comparison instead of passing by chance.
        GLint got = -1;
        glGetIntegerv(v.pname, &got);
        EXPECT_EQ(got, v.expected) << v.name;
    }
    GLfloat alphaRef = -1, depthClear = -1, clear[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClear);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(alphaRef, 0.0f);
    EXPECT_EQ(depthClear, 1.0f);
    // The clear colour follows the palette's button colour, scaled from 0..255 to 0..1 with alpha
    // 0. A channel of 240 must read back within 1e-6 of 0.941176.
    const QColor face = panel_->palette().color(QPalette::Button);
    EXPECT_NEAR(clear[0], face.red() / 255.0, 1e-6);
    EXPECT_NEAR(clear[1], face.green() / 255.0, 1e-6);
    EXPECT_NEAR(clear[2], face.blue() / 255.0, 1e-6);
    EXPECT_EQ(clear[3], 0.0f);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16) << "the views rely on depth testing";
    // The drawing code uses fixed-function calls such as glBegin and glTranslatef, which a
    // core-profile context does not provide.
    EXPECT_NE(panel_->context()->format().profile(), QSurfaceFormat::CoreProfile);
    panel_->doneCurrent();
}

TEST_F(GlPanelTest, ClearsToTheButtonFace) {
    const QImage frame = panel_->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    QColor face = panel_->palette().color(QPalette::Button);
    // The probes are one pixel in from the top-left corner, the centre, and two pixels in from the
    // bottom-right corner. For a 200x150 image these are (1,1), (100,75) and (198,148).
    const QPoint probes[] = {{1, 1}, {frame.width() / 2, frame.height() / 2}, {frame.width() - 2, frame.height() - 2}};
    for (const QPoint& p : probes) {
        const QColor got = QColor::fromRgb(frame.pixel(p));
        EXPECT_TRUE(closeTo(got, face, 2))
            << "at " << p.x() << "," << p.y() << " got " << got.name().toStdString() << " want "
            << face.name().toStdString() << "; " << keepImage(frame, QStringLiteral("gl_clear_colour"));
    }
}

TEST_F(GlPanelTest, PerspectiveFollowsThePanelSize) {
    panel_->resize(300, 150);
    // The new size and then a fresh frame are both awaited, so the projection read below comes
    // from a frame drawn at 300x150.
    QTRY_COMPARE(panel_->size(), QSize(300, 150));
    const std::uint64_t before = panel_->frameCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->frameCount() > before; }, 5000));
    panel_->makeCurrent();
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // These are the entries of a perspective matrix with a 45 degree field of view, near plane 0.1
    // and far plane 50, stored column by column. f = cot(22.5°) ≈ 2.41421, and m[0] = f/2 ≈
    // 1.20711 because the aspect is 300/150 = 2. m[10] = 50.1/-49.9 ≈ -1.00401 and m[14] =
    // 10/-49.9 ≈ -0.20040.
    const double f = 1.0 / std::tan(45.0 / 2.0 * std::numbers::pi / 180.0);
    EXPECT_NEAR(m[5], f, 1e-6);
    EXPECT_NEAR(m[0], f / 2.0, 1e-6) << "aspect = width / height";
    EXPECT_NEAR(m[10], (50.0 + 0.1) / (0.1 - 50.0), 1e-6);
    EXPECT_NEAR(m[14], 2.0 * 50.0 * 0.1 / (0.1 - 50.0), 1e-6);
    EXPECT_NEAR(m[11], -1.0, 1e-12);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport is in device pixels, so at a device pixel ratio of 2 the 300-wide panel must
    // give a viewport width of 600.
    const qreal dpr = panel_->devicePixelRatioF();
    EXPECT_EQ(viewport[2], std::lround(300 * dpr));
    EXPECT_EQ(viewport[3], std::lround(150 * dpr));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // A panel squeezed to nothing keeps a usable projection.
    panel_->resize(300, 0);
    // applyProjection is called directly while the context is current, because a height of 0 would
    // otherwise divide the aspect by zero. The test then checks that all 16 entries are finite.
    panel_->applyProjection();
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    for (double v : m)
        EXPECT_TRUE(std::isfinite(v));
    panel_->doneCurrent();
}

TEST_F(GlPanelTest, ScenesDrawAfterTheClearWithAResetModelView) {
    int calls = 0;
    bool identity = false;
    // The flag is overwritten on every call, so it reports the third frame. By then two earlier
    // calls have left a glTranslatef behind, so it passes only if the panel resets the modelview
    // before each drawScene. Only the diagonal and the translation entries are checked.
    panel_->drawScene = [&](int) {
        ++calls;
        GLfloat mv[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        identity = mv[0] == 1 && mv[5] == 1 && mv[10] == 1 && mv[15] == 1 && mv[12] == 0 && mv[13] == 0 && mv[14] == 0;
        // Texturing is switched off so the triangle takes its red vertex colour, then switched
        // back on so later frames see the state FixedFunctionStateAfterCreation expects.
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 0, 0, 1);
        glBegin(GL_TRIANGLES);
        // At distance 3 a 45 degree view shows about ±1.24 units vertically, so this triangle of
        // half-size 0.5 covers the centre pixel and leaves the corner probe on the clear colour.
        glVertex3f(-0.5f, -0.5f, -3.0f);
        glVertex3f(0.5f, -0.5f, -3.0f);
        glVertex3f(0.0f, 0.5f, -3.0f);
        glEnd();
        glEnable(GL_TEXTURE_2D);
        // Something a view would leave behind: the next frame must start from identity again.
        glTranslatef(1, 2, 3);
    };
    // Frames are drawn on demand: each is asked for.
    for (int frame = 0; frame < 3; ++frame) {
        const int before = calls;
        panel_->requestFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls > before; }, 5000));
    }
    EXPECT_TRUE(identity);
    const QImage frame = panel_->grabFramebuffer();
    const QColor centre = QColor::fromRgb(frame.pixel(frame.width() / 2, frame.height() / 2));
    const QColor corner = QColor::fromRgb(frame.pixel(2, 2));
    EXPECT_TRUE(closeTo(centre, Qt::red, 2)) << centre.name().toStdString() << "; " << keepImage(frame, "gl_scene");
    EXPECT_TRUE(closeTo(corner, panel_->palette().color(QPalette::Button), 2))
        << corner.name().toStdString() << "; " << keepImage(frame, "gl_scene");
    // The callback captures locals of this test by reference, so it is removed before they go out
    // of scope and before any later frame could call it.
    panel_->drawScene = nullptr;
}

// The cases expect the mean of the previous value and the ticks elapsed since start, with elapsed
// ticks taken modulo 2^32. In the wrapped case, 5 - 0xFFFFFFFB gives 10, and (0 + 10) / 2 = 5.
TEST(GlPanelClock, SmoothedTime) {
    struct Case {
        double previous;
        std::uint32_t now, start;
        double smoothed;
    };
    const Case cases[] = {
        {0, 100, 0, 50},
        {50, 100, 0, 75},
        {1000, 1000, 1000, 500},
        {0, 5, 0xFFFFFFFBu, 5}, // the tick counter wrapped since the start
        {480, 1480, 1000, 480},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GlPanel::smoothTime(c.previous, c.now, c.start), c.smoothed)
            << c.previous << " " << c.now << " " << c.start;
}

} // namespace
} // namespace dodari
