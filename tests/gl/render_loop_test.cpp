// The continuous render loop: frames keep coming while the 3D page is on screen, stop when it is
// not, and end with the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>

#include <optional>

#include "app/gl_panel.h"
#include "app/main_window.h"

namespace dodari {
namespace {

TEST(RenderLoop, PanelRedrawsWithoutBeingAsked) {
    GlPanel panel;
    panel.resize(120, 90);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.frameCount() > 0; }, 5000));
    const std::uint64_t start = panel.frameCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.frameCount() >= start + 10; }, 5000))
        << "frames drawn: " << panel.frameCount() - start;
    panel.resetFrameCount();
    EXPECT_LT(panel.frameCount(), 3u);
}

TEST(RenderLoop, AnimationClockMovesWithFrames) {
    GlPanel panel;
    panel.resize(120, 90);
    panel.setAnimationStartTick(0);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    int lastTime = -1;
    panel.drawScene = [&](int animationTime) { lastTime = animationTime; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.frameCount() >= 20; }, 5000));
    EXPECT_GT(panel.smoothedTime(), 0.0);
    EXPECT_EQ(lastTime, static_cast<int>(std::lround(panel.smoothedTime() / 24.0)));
    panel.drawScene = nullptr;
}

TEST(RenderLoop, WindowRendersWhileThe3DPageIsShown) {
    const QString game = QStringLiteral(DODARI_SAMPLE_GAME_DIR);
    ASSERT_TRUE(QDir(game).exists()) << game.toStdString();
    qputenv("DODARI_GAME_DIR", QFile::encodeName(game));
    TfntDodAri w;
    ASSERT_FALSE(w.FormCreate({}).has_value());
    w.nbView->setTabVisible(w.nbView->indexOf(w.tb3D), true);
    w.nbView->setCurrentWidget(w.tb3D);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    GlPanel* gl = w.pnlOgl;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gl->frameCount() > 0; }, 5000));
    EXPECT_TRUE(gl->renderingReady());
    std::uint64_t start = gl->frameCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gl->frameCount() >= start + 10; }, 5000));

    // Another page: the panel is not on screen and draws nothing.
    w.nbView->setCurrentWidget(w.tbDef);
    QTest::qWait(100);
    start = gl->frameCount();
    QTest::qWait(300);
    EXPECT_LE(gl->frameCount(), start + 1);

    // Back on the 3D page the loop picks up again by itself.
    w.nbView->setCurrentWidget(w.tb3D);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gl->frameCount() >= start + 10; }, 5000));

    w.close();
    EXPECT_FALSE(gl->renderingReady());
    QTest::qWait(100);
    start = gl->frameCount();
    QTest::qWait(200);
    EXPECT_EQ(gl->frameCount(), start);
}

} // namespace
} // namespace dodari
