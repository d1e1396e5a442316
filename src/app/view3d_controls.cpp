/*
 * Draws the 16-pixel button pictures with QPainter and builds the 3D object tool bar from them.
 * The constructor lays the controls out left to right through addButton, which appends each button
 * to the frame's horizontal layout, so the order of the calls is the order on screen. The four
 * render-mode buttons join an exclusive group under ids 1 to 4; checkedRenderMode and
 * showRenderMode read and set the mode through those ids.
 */
#include "app/view3d_controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace dodari {

namespace {

constexpr int kGlyph = 16;

// The triangle the render-mode pictures share.
QPolygonF triangle() {
    // Points draws a dot at each corner, Wireframe outlines the triangle, Faces fills it and
    // FacesAndLines fills it with a green outline.
    return QPolygonF({QPointF(2.5, 13.5), QPointF(8.0, 2.5), QPointF(13.5, 13.5)});
}

} // namespace

QPixmap view3DGlyph(View3DGlyph glyph) {
    QPixmap pixmap(kGlyph, kGlyph);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    switch (glyph) {
    case View3DGlyph::Points:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (const QPointF& c : triangle())
            p.drawEllipse(c, 1.8, 1.8);
        break;
    case View3DGlyph::Wireframe:
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(triangle());
        break;
    case View3DGlyph::Faces:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 140, 70));
        p.drawPolygon(triangle());
        break;
    case View3DGlyph::FacesAndLines:
        p.setPen(QPen(QColor(50, 200, 50), 1.4));
        p.setBrush(QColor(190, 140, 70));
        p.drawPolygon(triangle());
        break;
    case View3DGlyph::Textures:
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.fillRect(QRectF(2 + 3 * x, 2 + 3 * y, 3, 3), (x + y) % 2 ? QColor(230, 230, 230) : QColor(70, 110, 170));
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 12, 12));
        break;
    case View3DGlyph::Recenter:
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        // A ring of radius 5 spans 3 to 13, so each tick stops 1.5 pixels short of it; a red dot
        // marks the centre.
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.drawLine(QPointF(8, 0.5), QPointF(8, 4.5));
        p.drawLine(QPointF(8, 11.5), QPointF(8, 15.5));
        p.drawLine(QPointF(0.5, 8), QPointF(4.5, 8));
        p.drawLine(QPointF(11.5, 8), QPointF(15.5, 8));
        p.setBrush(QColor(200, 40, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
        break;
    case View3DGlyph::Play:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 140, 40));
        p.drawPolygon(QPolygonF({QPointF(4, 2.5), QPointF(13.5, 8), QPointF(4, 13.5)}));
        break;
    case View3DGlyph::Pause:
        p.fillRect(QRectF(4, 3, 3, 10), ink);
        p.fillRect(QRectF(9, 3, 3, 10), ink);
        break;
    case View3DGlyph::NextFrame:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(10, 8), QPointF(3, 13)}));
        // The bar from x 11 to 13.5 stands one pixel right of the triangle's tip at x 10.
        p.fillRect(QRectF(11, 3, 2.5, 10), ink);
        break;
    }
    return pixmap;
}

TObjectToolBar::TObjectToolBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnlZap"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);

    renderModes = new QButtonGroup(this);
    renderModes->setExclusive(true);
    btn3D_Point = addButton("btn3D_Point", QStringLiteral("Vertex"), View3DGlyph::Points, true);
    btn3D_Wireframe = addButton("btn3D_Wireframe", QStringLiteral("WireFrame"), View3DGlyph::Wireframe, true);
    btn3D_Textured = addButton("btn3D_Textured", QStringLiteral("Face"), View3DGlyph::Faces, true);
    btn3D_TextureVert = addButton("btn3D_TextureVert", QStringLiteral("Face + Line"), View3DGlyph::FacesAndLines, true);
    // Ids 1 to 4 are the render-mode numbers that checkedRenderMode returns and showRenderMode
    // takes.
    renderModes->addButton(btn3D_Point, 1);
    renderModes->addButton(btn3D_Wireframe, 2);
    renderModes->addButton(btn3D_Textured, 3);
    renderModes->addButton(btn3D_TextureVert, 4);
    // Face is down at start, so checkedRenderMode returns 3 before any click.
    btn3D_Textured->setChecked(true);
    layout->addSpacing(6);

    btnMaps = addButton("btnMaps", QStringLiteral("Textures"), View3DGlyph::Textures, false);
    btn3D_Recenter = addButton("btn3D_Recenter", QStringLiteral("Center Object"), View3DGlyph::Recenter, false);
    layout->addSpacing(6);

    cbAnimation = new QComboBox;
    cbAnimation->setObjectName(QStringLiteral("cbAnimation"));
    cbAnimation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbAnimation->setMinimumContentsLength(12);
    // Stretch 1 gives the box the bar's spare width and pushes the play, pause and next-frame
    // buttons to the right end.
    layout->addWidget(cbAnimation, 1);

    // Play and pause are independent switches; each may be up on its own.
    btAnimGo = addButton("btAnimGo", QStringLiteral("Play animation"), View3DGlyph::Play, true);
    btnPause = addButton("btnPause", QStringLiteral("Pause animation"), View3DGlyph::Pause, true);
    btnNextFrame = addButton("btnNextFrame", QStringLiteral("Next Frame"), View3DGlyph::NextFrame, false);
}

QToolButton* TObjectToolBar::addButton(const char* name, const QString& hint, View3DGlyph glyph, bool toggle) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoRaise(true); // flat until the mouse is over it
    // Only toggle buttons stay down after a click; the others just emit clicked.
    b->setCheckable(toggle);
    b->setIcon(QIcon(view3DGlyph(glyph)));
    b->setIconSize(QSize(kGlyph, kGlyph));
    b->setFixedSize(kButtonSize, kButtonSize);
    // With NoFocus, a click on the bar leaves keyboard focus with the widget that had it.
    b->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(b);
    return b;
}

int TObjectToolBar::checkedRenderMode() const {
    const int id = renderModes->checkedId();
    // checkedId is -1 when no button is down, for example after showRenderMode cleared the group;
    // that becomes 0.
    return id < 0 ? 0 : id;
}

void TObjectToolBar::showRenderMode(int mode) {
    // button returns null for an id outside 1 to 4, such as 0 or 5, which falls through to
    // clearing every button.
    if (QAbstractButton* b = renderModes->button(mode)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group cannot be all up; it is released for the moment of clearing.
    renderModes->setExclusive(false);
    for (QAbstractButton* b : renderModes->buttons())
        b->setChecked(false);
    renderModes->setExclusive(true);
}

} // namespace dodari
