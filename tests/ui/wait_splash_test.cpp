// The progress splash: its fixed layout, the walking picture's position rule, the busy cursor and
// the captions that arrive as Windows-1252.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <climits>

#include "app/wait_splash.h"

namespace dodari {
namespace {

// Every expected left edge fits the truncated quotient position * 267 / maximum, clamped to
// 0..267, where 267 is the panel width 296 minus the picture width 29; for example 2 * 267 / 3 =
// 178.
TEST(WaitSplash, GoPictureLeftEdge) {
    struct Case {
        int position, maximum, left;
    };
    const Case cases[] = {
        {1000, 1000, 267}, // the end of the work puts the picture at the strip's end
        {0, 1000, 0},
        {500, 1000, 133},  // 133.5 truncated
        {1, 267, 1},
        {2, 3, 178},
        {2000, 1000, 267}, // past the maximum: stays inside the strip
        {-5, 100, 0},
        {5, 0, 0},         // no maximum set yet
        {5, -3, 0},
        {INT_MAX, INT_MAX, 267},     // the product does not overflow
        {INT_MAX - 1, INT_MAX, 266},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " / " << c.maximum);
        EXPECT_EQ(TfntWait::goLeft(c.position, c.maximum), c.left);
    }
}

TEST(WaitSplash, LayoutAndWindowKind) {
    TfntWait splash;
    // The logo (181) and the progress panel (34) leave a 3-pixel gap within the 218-pixel height.
    EXPECT_EQ(splash.size(), QSize(296, 218));
    EXPECT_EQ(splash.imgLogo()->geometry(), QRect(0, 0, 296, 181));
    EXPECT_EQ(splash.pnlGo()->size(), QSize(296, 34));
    EXPECT_EQ(splash.pnlGo()->geometry().bottom(), 217);
    EXPECT_EQ(splash.imgGo()->size(), QSize(29, 30));
    EXPECT_EQ(splash.imgGo()->parentWidget(), splash.pnlGo());
    EXPECT_TRUE(splash.pnlGo()->font().bold());
    EXPECT_EQ(splash.pnlGo()->font().pixelSize(), 13);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(splash.imgLogo()->pixmap().isNull());
    EXPECT_FALSE(splash.imgGo()->pixmap().isNull());
}

TEST(WaitSplash, PositionMovesThePictureAndLetsMessagesRun) {
    TfntWait splash;
    splash.showIfHidden();
    EXPECT_TRUE(splash.isVisible());
    splash.setMaximum(40);
    // The row is captured so the checks below can confirm progress moves the picture only
    // horizontally.
    const int top = splash.imgGo()->y();

    bool ran = false;
    // A zero-delay timer runs only when the event loop processes pending events, so ran turns true
    // only if setPosition does that itself.
    QTimer::singleShot(0, [&ran] { ran = true; });
    splash.setPosition(40);
    EXPECT_TRUE(ran) << "pending messages must run on every progress step";
    EXPECT_EQ(splash.imgGo()->x(), 267);
    EXPECT_EQ(splash.imgGo()->y(), top);

    splash.setPosition(10);
    // 10 * 267 / 40 = 66.75, truncated to 66.
    EXPECT_EQ(splash.imgGo()->x(), 66);
    splash.setPosition(0);
    EXPECT_EQ(splash.imgGo()->x(), 0);
}

TEST(WaitSplash, BusyCursorForItsLifetime) {
    // This requires that no earlier test left an override cursor set.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TfntWait splash;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitSplash, CaptionsAreWindows1252) {
    TfntWait splash;
    // The 0x80 byte becomes € only under Windows-1252; Latin-1 would map it to a control
    // character, so this byte tells the two encodings apart.
    splash.setCaption("Caf\xE9 \xA3\xA7 \x80.pak");
    EXPECT_EQ(splash.caption(), QString::fromUtf8("Café £§ €.pak"));
    splash.setCaption("Searching user data");
    EXPECT_EQ(splash.caption(), QStringLiteral("Searching user data"));
}

} // namespace
} // namespace dodari
