// The render loop draws on demand: a frame when the panel shows or is asked for one, frames one
// after another only while something moves, none when nothing changes, none after the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <optional>

#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/view3d_sheet.h"

namespace dodari {
namespace {

// Waits a while and tells how many frames the panel drew in it.
std::uint64_t framesDuring(const GlPanel& panel, int milliseconds) {
    const std::uint64_t start = panel.frameCount();
    QTest::qWait(milliseconds);
    return panel.frameCount() - start;
}

TEST(RenderLoop, PanelDrawsWhenAskedAndKeepsDrawingOnlyWhileTold) {
    GlPanel panel;
    panel.resize(120, 90);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.frameCount() > 0; }, 5000));
    QTest::qWait(100); // the frames of showing and sizing
    EXPECT_EQ(framesDuring(panel, 300), 0u) << "a still panel draws nothing";

    std::uint64_t start = panel.frameCount();
    panel.requestFrame();
    panel.requestFrame(); // two requests before the frame make one frame
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.frameCount() > start; }, 5000));
    EXPECT_LE(framesDuring(panel, 300), 1u);

    bool moving = true;
    panel.keepDrawing = [&] { return moving; };
    start = panel.frameCount();
    panel.requestFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.frameCount() >= start + 10; }, 5000))
        << "frames drawn: " << panel.frameCount() - start;
    moving = false;
    QTest::qWait(100);
    EXPECT_EQ(framesDuring(panel, 300), 0u);

    panel.resetFrameCount();
    EXPECT_EQ(panel.frameCount(), 0u);
}

TEST(RenderLoop, AnimationClockMovesWithFrames) {
    GlPanel panel;
    panel.resize(120, 90);
    panel.setAnimationStartTick(0);
    panel.keepDrawing = [] { return true; };
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    int lastTime = -1;
    panel.drawScene = [&](int animationTime) { lastTime = animationTime; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.frameCount() >= 20; }, 5000));
    EXPECT_GT(panel.smoothedTime(), 0.0);
    EXPECT_EQ(lastTime, static_cast<int>(std::lround(panel.smoothedTime() / 24.0)));
    panel.drawScene = nullptr;
}

TEST(RenderLoop, WindowDrawsThe3DPageWhenItChangesAndNotWhenItIsStill) {
    const QString game = QStringLiteral(DODARI_SAMPLE_GAME_DIR);
    ASSERT_TRUE(QDir(game).exists()) << game.toStdString();
    qputenv("DODARI_GAME_DIR", QFile::encodeName(game));
    TfntDodAri w;
    ASSERT_FALSE(w.FormCreate({}).has_value());
    w.nbView->setTabVisible(w.nbView->indexOf(w.page(SheetPage::View3D)), true);
    w.nbView->setCurrentWidget(w.page(SheetPage::View3D));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    GlPanel* gl = w.sheet3D->pnlOgl;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gl->frameCount() > 0; }, 5000));
    EXPECT_TRUE(gl->renderingReady());
    QTest::qWait(100);
    EXPECT_EQ(framesDuring(*gl, 400), 0u) << "nothing moves: nothing is drawn";

    // A wheel notch moves the camera: one frame shows it.
    std::uint64_t start = gl->frameCount();
    const QPoint centre(gl->width() / 2, gl->height() / 2);
    QWheelEvent wheel(QPointF(centre), QPointF(gl->mapToGlobal(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(gl, &wheel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gl->frameCount() > start; }, 5000));

    // Another page: the panel is not on screen and draws nothing.
    w.nbView->setCurrentWidget(w.page(SheetPage::Info));
    QTest::qWait(100);
    EXPECT_EQ(framesDuring(*gl, 300), 0u);

    // Back on the 3D page the picture is drawn again.
    start = gl->frameCount();
    w.nbView->setCurrentWidget(w.page(SheetPage::View3D));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gl->frameCount() > start; }, 5000));

    w.close();
    EXPECT_FALSE(gl->renderingReady());
    QTest::qWait(100);
    gl->requestFrame();
    EXPECT_EQ(framesDuring(*gl, 200), 0u);
}

} // namespace
} // namespace dodari
