/*
 * Builds and drives a waiting splash: a frameless, stay-on-top, translucent window with a painted
 * emblem above a sky-blue strip whose label holds the caption and whose small picture slides from
 * left to right as progress advances. The constructor centres the window on the primary screen and
 * sets the wait cursor, and the destructor restores it, so the wait cursor lasts exactly as long
 * as the splash object. A caller sets a maximum and then positions, or only captions. setPosition
 * and processEvents pump the event loop so that the splash repaints while long work holds the GUI
 * thread.
 */
#include "app/wait_splash.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdint>

#include "platform/cp1252.h"

namespace dodari {

namespace {

const QColor kSkyBlue(0x87, 0xCE, 0xEB);

// The program's emblem (an archive chest under a rising sun) with its name, on a transparent
// ground so that only the picture shows around it.
QPixmap drawLogo() {
    QPixmap pm(TfntWait::kWidth, TfntWait::kLogoHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    // The sun's centre is 8 px below the chest's top edge (70), so the glow rises behind the lid;
    // its colour fades to fully transparent orange at the 70 px rim.
    const QPointF sun(TfntWait::kWidth / 2.0, 78);
    QRadialGradient glow(sun, 70);
    glow.setColorAt(0, QColor(255, 214, 90));
    glow.setColorAt(1, QColor(255, 140, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, 70, 70);

    // The chest: a lid and a body with a lock.
    const QRectF body(TfntWait::kWidth / 2.0 - 40, 70, 80, 46);
    QLinearGradient wood(body.topLeft(), body.bottomLeft());
    wood.setColorAt(0, QColor(150, 90, 40));
    wood.setColorAt(1, QColor(90, 50, 20));
    p.setPen(QPen(QColor(50, 30, 10), 2));
    p.setBrush(wood);
    p.drawRoundedRect(body, 4, 4);
    QPainterPath lid;
    lid.moveTo(body.left(), body.top());
    // Both control points sit 28 px above the body's top corners, so the closed path arches over
    // the whole width of the body as the lid.
    lid.cubicTo(body.left(), body.top() - 28, body.right(), body.top() - 28, body.right(), body.top());
    lid.closeSubpath();
    p.drawPath(lid);
    p.setBrush(QColor(230, 190, 60));
    // The lock runs from 6 px above the body's top to 10 px below it, so it straddles the seam
    // between lid and body.
    p.drawRect(QRectF(body.center().x() - 7, body.top() - 6, 14, 16));
    // The band 18 px down the body crosses it below the lock, which ends at 10 px.
    p.drawLine(QPointF(body.left(), body.top() + 18), QPointF(body.right(), body.top() + 18));

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(24);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(30, 60, 120));
    // The title takes rows 122 to 152 and the subtitle rows 152 to 174, below the body, which ends
    // at row 116. Both show whole only when kLogoHeight reaches 174.
    p.drawText(QRectF(0, 122, TfntWait::kWidth, 30), Qt::AlignCenter, QStringLiteral("DodAri Viewer"));
    QFont sub(QStringLiteral("Sans Serif"));
    sub.setPixelSize(13);
    sub.setItalic(true);
    p.setFont(sub);
    p.drawText(QRectF(0, 152, TfntWait::kWidth, 22), Qt::AlignCenter, QStringLiteral("for Orv Tenvar"));
    return pm;
}

// The walker that crosses the strip: a small scroll being carried along.
QPixmap drawGoPicture() {
    // The scroll spans x 4 to 22 and the arrow x 22 to 28, so the picture shows whole only when
    // kGoPictureWidth is at least 28 and kGoPictureHeight at least 24.
    QPixmap pm(TfntWait::kGoPictureWidth, TfntWait::kGoPictureHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 90), 1.5));
    p.setBrush(QColor(250, 240, 200));
    p.drawRoundedRect(QRectF(4, 6, 18, 18), 3, 3);
    p.drawLine(QPointF(8, 11), QPointF(18, 11));
    p.drawLine(QPointF(8, 15), QPointF(18, 15));
    p.drawLine(QPointF(8, 19), QPointF(15, 19));
    // The arrow that says "onwards".
    p.setBrush(QColor(40, 40, 90));
    QPolygonF arrow;
    arrow << QPointF(22, 10) << QPointF(28, 15) << QPointF(22, 20);
    p.drawPolygon(arrow);
    return pm;
}

} // namespace

TfntWait::TfntWait(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    setObjectName(QStringLiteral("fntWait"));
    // Together with the logo's transparent fill, this lets only the drawn emblem and the strip
    // show over whatever lies beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);

    imgLogo_ = new QLabel(this);
    imgLogo_->setObjectName(QStringLiteral("imgLogo"));
    imgLogo_->setGeometry(0, 0, kWidth, kLogoHeight);
    imgLogo_->setPixmap(drawLogo());

    pnlGo_ = new QLabel(this);
    pnlGo_->setObjectName(QStringLiteral("pnlGo"));
    // The strip is pinned to the bottom kGoHeight pixels of the fixed-size window, under the logo
    // area.
    pnlGo_->setGeometry(0, kHeight - kGoHeight, kWidth, kGoHeight);
    pnlGo_->setFrameStyle(QFrame::Box | QFrame::Plain);
    pnlGo_->setLineWidth(1);
    pnlGo_->setAlignment(Qt::AlignCenter);
    pnlGo_->setAutoFillBackground(true);
    QPalette pal = pnlGo_->palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    pal.setColor(QPalette::WindowText, Qt::black);
    pnlGo_->setPalette(pal);
    QFont f = pnlGo_->font();
    f.setPixelSize(13);
    f.setBold(true);
    pnlGo_->setFont(f);

    imgGo_ = new QLabel(pnlGo_);
    imgGo_->setObjectName(QStringLiteral("imgGo"));
    // imgGo_ is a child of the strip, so this position is relative to the strip: it starts at its
    // left edge, centred vertically. goLeft later moves only its x.
    imgGo_->setGeometry(0, (kGoHeight - kGoPictureHeight) / 2, kGoPictureWidth, kGoPictureHeight);
    imgGo_->setPixmap(drawGoPicture());

    // Centre minus centre, e.g. an available area centred at (960, 520) and a 400×200 window
    // (centre (199, 99)) give a top-left of (761, 421). Without a primary screen the window stays
    // where Qt puts it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Override cursors form a stack, so this push must be matched by the destructor's restore.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TfntWait::~TfntWait() {
    QGuiApplication::restoreOverrideCursor();
}

void TfntWait::setCaption(const std::string& caption) {
    // Captions arrive in cp1252 and are converted to UTF-8 before Qt reads them as UTF-8.
    pnlGo_->setText(QString::fromStdString(utf8FromCp1252(caption)));
}

QString TfntWait::caption() const {
    return pnlGo_->text();
}

void TfntWait::setMaximum(int maximum) {
    maximum_ = maximum;
}

// Maps a position in 0..maximum to a left edge in 0..kTravel. For example, position 50 of maximum
// 200 gives kTravel / 4, a negative position gives 0 and a position past the maximum gives
// kTravel. A maximum of zero or less returns 0, which also keeps the division from dividing by
// zero.
int TfntWait::goLeft(int position, int maximum) {
    if (maximum <= 0)
        return 0;
    // 64-bit so that a large position times the travel cannot overflow.
    const std::int64_t left = static_cast<std::int64_t>(position) * kTravel / maximum;
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, kTravel));
}

void TfntWait::setPosition(int position) {
    imgGo_->move(goLeft(position, maximum_), imgGo_->y());
    // Without pumping events here, the moved picture would not be painted until the blocking work
    // returned to the event loop.
    QCoreApplication::processEvents();
}

// A loader can call this for every caption: only the first call shows the window.
void TfntWait::showIfHidden() {
    if (!isVisible())
        show();
}

void TfntWait::processEvents() {
    QCoreApplication::processEvents();
}

} // namespace dodari
