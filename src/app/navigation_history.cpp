/*
 * Draws the back and forward arrow faces and builds the panel that shows them. Each direction has
 * two ImageButtons, an enabled green face and a disabled grey one, and setBackEnabled or
 * setForwardEnabled shows exactly one face of each pair. The panel's fixed size therefore holds
 * two faces at a time. ImageButton turns a left-button release into clicked(), and only the
 * enabled faces get the hand cursor and a hint.
 */
#include "app/navigation_history.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dodari {
namespace {

// A round button face with an arrow pointing left (back) or right (forward).
QPixmap arrowFace(bool forward, bool enabled) {
    const int s = TNavigatePanel::kFaceSize;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(enabled ? QColor(20, 90, 30) : QColor(150, 150, 150));
    p.setBrush(enabled ? QColor(60, 170, 70) : QColor(215, 215, 215));
    // The circle is inset by 1.5 so the antialiased outline stays inside the s by s pixmap: for s
    // = 24 the rectangle runs from 1.5 to 22.5.
    p.drawEllipse(QRectF(1.5, 1.5, s - 3, s - 3));
    QPainterPath arrow;
    const double m = s / 2.0;
    // d mirrors the same outline for both directions. For forward with s = 24, m = 12: the tip is
    // at (18, 12), the head's base at x = 11 with half-height 6, and the shaft ends at x = 6 with
    // half-height 2.5.
    const double d = forward ? 1 : -1;
    arrow.moveTo(m + d * 6, m);
    arrow.lineTo(m - d * 1, m - 6);
    arrow.lineTo(m - d * 1, m - 2.5);
    arrow.lineTo(m - d * 6, m - 2.5);
    arrow.lineTo(m - d * 6, m + 2.5);
    arrow.lineTo(m - d * 1, m + 2.5);
    arrow.lineTo(m - d * 1, m + 6);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? Qt::white : QColor(245, 245, 245));
    p.drawPath(arrow);
    return pm;
}

ImageButton* face(QWidget* parent, const char* name, bool forward, bool enabled) {
    auto* b = new ImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setPixmap(arrowFace(forward, enabled));
    b->setFixedSize(TNavigatePanel::kFaceSize, TNavigatePanel::kFaceSize);
    // Only an enabled face shows the hand cursor; the disabled face keeps the default one.
    if (enabled)
        b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The base handler runs first, and a release counts only inside the button, so pressing and
    // then dragging off before letting go gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TNavigatePanel::TNavigatePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlNavigate"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    imgPred_On = face(this, "imgPred_On", false, true);
    imgPred_Off = face(this, "imgPred_Off", false, false);
    imgNext_On = face(this, "imgNext_On", true, true);
    imgNext_Off = face(this, "imgNext_Off", true, false);
    for (ImageButton* b : {imgPred_On, imgPred_Off, imgNext_On, imgNext_Off})
        layout->addWidget(b);
    // Both directions start with their disabled face showing; a hidden face takes no room in the
    // layout.
    setBackEnabled(false);
    setForwardEnabled(false);
    // Two faces, one spacing and both margins: 2 * 24 + 2 + 1 + 1 = 52 wide, and 24 + 1 + 1 = 26
    // high.
    setFixedSize(2 * kFaceSize + 4, kFaceSize + 2);
}

void TNavigatePanel::setBackEnabled(bool enabled, const QString& hint) {
    imgPred_On->setVisible(enabled);
    imgPred_Off->setVisible(!enabled);
    // The hint is cleared on the disabled path, so the next enable without a hint shows none.
    imgPred_On->setToolTip(enabled ? hint : QString());
}

void TNavigatePanel::setForwardEnabled(bool enabled, const QString& hint) {
    imgNext_On->setVisible(enabled);
    imgNext_Off->setVisible(!enabled);
    imgNext_On->setToolTip(enabled ? hint : QString());
}

} // namespace dodari
