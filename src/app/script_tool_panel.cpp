/*
 * Draws every tool-button picture in code and hands the pictures to the Script sheet's tool bar.
 * drawGlyph paints a glyph on an 18-pixel transparent square, greyed pales it, and drawToolFace
 * sets it on a bevelled kToolFaceSize square whose bevel and glyph offset depend on the face.
 * kTwins maps each twin name to a glyph and a face. showPicture looks a name up there through
 * toolTwin, then sets the button's pixmap, enabled state and cursor and records the name in a
 * dynamic property that pictureOf reads back. The constructor lays the buttons out in one row and
 * gives each its first picture through showPicture.
 */
#include "app/script_tool_panel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <array>

namespace dodari {

namespace {

// Fill and bevel colours. kFace fills a raised face and is also the pen of a raised face's inner
// top-left line, which therefore does not show against the fill; kFacePressed fills a pressed
// face.
const QColor kFace{212, 208, 200};
const QColor kFacePressed{196, 192, 184};
const QColor kLight{255, 255, 255};
const QColor kShadow{128, 128, 128};
const QColor kDark{64, 64, 64};

// The glyph alone, on a transparent 18 x 18 square.
QImage drawGlyph(ToolGlyph glyph) {
    // Shapes are drawn with antialiasing, and one-pixel outlines sit on half-pixel coordinates
    // (1.5, 4.5 ...) so that each line lies on a row or column of pixel centres and stays sharp
    // instead of smearing over two pixels.
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen outline(QColor(0, 0, 0), 1);
    switch (glyph) {
    case ToolGlyph::Save:
        p.setPen(outline);
        p.setBrush(QColor(40, 70, 170));
        p.drawRect(QRectF(1.5, 1.5, 15, 15));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 9, 6));
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(5.5, 11.5, 7, 5));
        break;
    case ToolGlyph::Pak: {
        p.setPen(outline);
        p.setBrush(QColor(176, 120, 56));
        p.drawRect(QRectF(1.5, 7.5, 15, 9));
        p.setBrush(QColor(210, 160, 90));
        p.drawRect(QRectF(0.5, 5.5, 17, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        p.drawPolygon(QPolygonF({QPointF(9, 9), QPointF(4, 2), QPointF(7, 2), QPointF(7, 0),
                                 QPointF(11, 0), QPointF(11, 2), QPointF(14, 2)}));
        break;
    }
    case ToolGlyph::Heritage:
        p.setPen(outline);
        p.setBrush(QColor(255, 255, 224));
        p.drawRect(QRectF(0.5, 0.5, 9, 8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 8.5, 10, 9));
        p.setPen(QPen(QColor(0, 0, 160), 1.5));
        p.drawLine(QPointF(4, 9), QPointF(4, 13));
        p.drawLine(QPointF(4, 13), QPointF(7, 13));
        p.setPen(QPen(QColor(96, 96, 96), 1));
        p.drawLine(QPointF(2.5, 3.5), QPointF(7.5, 3.5));
        p.drawLine(QPointF(2.5, 5.5), QPointF(6.5, 5.5));
        p.drawLine(QPointF(9.5, 11.5), QPointF(15.5, 11.5));
        p.drawLine(QPointF(9.5, 13.5), QPointF(14.5, 13.5));
        break;
    case ToolGlyph::Run:
        p.setPen(outline);
        p.setBrush(QColor(0, 176, 0));
        p.drawPolygon(QPolygonF({QPointF(4.5, 2.5), QPointF(15.5, 9), QPointF(4.5, 15.5)}));
        break;
    case ToolGlyph::Pause:
        p.setPen(outline);
        p.setBrush(QColor(40, 70, 200));
        p.drawRect(QRectF(3.5, 2.5, 4, 13));
        p.drawRect(QRectF(10.5, 2.5, 4, 13));
        break;
    case ToolGlyph::Step:
        p.setPen(QPen(QColor(40, 70, 200), 2));
        p.setBrush(Qt::NoBrush);
        // drawArc takes angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half of
        // the 10 x 10 circle centred at (8, 7); the triangle drawn next is centred under its right
        // end at x = 13.
        p.drawArc(QRectF(3, 2, 10, 10), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 70, 200));
        p.drawPolygon(QPolygonF({QPointF(10, 7), QPointF(16, 7), QPointF(13, 11)}));
        p.setBrush(QColor(0, 0, 0));
        p.drawRect(QRectF(2, 14, 14, 2));
        break;
    case ToolGlyph::RunToCursor:
        p.setPen(outline);
        p.setBrush(QColor(0, 176, 0));
        p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(10.5, 9), QPointF(1.5, 14.5)}));
        p.setPen(QPen(QColor(0, 0, 0), 1.5));
        p.drawLine(QPointF(14, 2), QPointF(14, 16));
        p.drawLine(QPointF(12, 2), QPointF(16, 2));
        p.drawLine(QPointF(12, 16), QPointF(16, 16));
        break;
    case ToolGlyph::Breakpoint:
        p.setPen(QPen(QColor(128, 0, 0), 1));
        p.setBrush(QColor(230, 0, 0));
        p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
        break;
    case ToolGlyph::SetCursor:
        p.setPen(outline);
        p.setBrush(QColor(255, 220, 0));
        p.drawPolygon(QPolygonF({QPointF(1.5, 6.5), QPointF(9.5, 6.5), QPointF(9.5, 2.5), QPointF(16.5, 9),
                                 QPointF(9.5, 15.5), QPointF(9.5, 11.5), QPointF(1.5, 11.5)}));
        break;
    case ToolGlyph::Reset:
        p.setPen(outline);
        p.setBrush(QColor(200, 0, 0));
        p.drawRect(QRectF(3.5, 3.5, 11, 11));
        break;
    case ToolGlyph::Cut:
        p.setPen(QPen(QColor(0, 0, 0), 1.5));
        p.drawLine(QPointF(5, 1), QPointF(11, 12));
        p.drawLine(QPointF(13, 1), QPointF(7, 12));
        p.setPen(QPen(QColor(0, 0, 160), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 11, 5, 5));
        p.drawEllipse(QRectF(11, 11, 5, 5));
        break;
    case ToolGlyph::Copy:
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 9, 11));
        p.drawRect(QRectF(7.5, 5.5, 9, 11));
        p.setPen(QPen(QColor(0, 0, 160), 1));
        p.drawLine(QPointF(9.5, 8.5), QPointF(14.5, 8.5));
        p.drawLine(QPointF(9.5, 11.5), QPointF(14.5, 11.5));
        break;
    case ToolGlyph::Paste:
        p.setPen(outline);
        p.setBrush(QColor(176, 120, 56));
        p.drawRect(QRectF(1.5, 2.5, 12, 14));
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(4.5, 0.5, 6, 3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 6.5, 9, 11));
        break;
    case ToolGlyph::Find:
    // Find and FindNext share the magnifier; FindNext only adds the small triangle in the top
    // right corner.
    case ToolGlyph::FindNext:
        p.setPen(QPen(QColor(0, 0, 0), 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(2, 2, 9, 9));
        p.setPen(QPen(QColor(96, 64, 32), 3));
        p.drawLine(QPointF(10, 10), QPointF(15, 15));
        if (glyph == ToolGlyph::FindNext) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 150, 0));
            p.drawPolygon(QPolygonF({QPointF(12, 1), QPointF(18, 4.5), QPointF(12, 8)}));
        }
        break;
    }
    return image;
}

// Greyed as a disabled control draws its picture: the shape stays, the colours go pale.
QImage greyed(const QImage& glyph) {
    // Converted to straight, non-premultiplied ARGB32 so that each pixel's colour is read
    // independently of its alpha; qRgba then stores the grey with the pixel's own alpha.
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a == 0)
                continue;
            // The grey is squeezed into 128..213: black (qGray 0) becomes 128 and white (qGray
            // 255) becomes 128 + 85 = 213, so dark strokes turn mid grey and light areas stay
            // light but never white.
            const int g = 128 + qGray(line[x]) / 3;
            line[x] = qRgba(g, g, g, a);
        }
    }
    return out;
}

struct Twin {
    const char* name;
    ToolGlyph glyph;
    ToolFace face;
};

// Names end in 1 for the Normal face, 2 for Pressed and 3 for Disabled; only Heritage, Pause,
// Breakpoint and SetCursor have a Disabled twin. A twin's prefix need not match its button's
// object name: imgStep shows imgF81 and imgF82.
const std::array<Twin, 34> kTwins{{
    {"imgSave1", ToolGlyph::Save, ToolFace::Normal},
    {"imgSave2", ToolGlyph::Save, ToolFace::Pressed},
    {"imgPak1", ToolGlyph::Pak, ToolFace::Normal},
    {"imgPak2", ToolGlyph::Pak, ToolFace::Pressed},
    {"imgHeritage1", ToolGlyph::Heritage, ToolFace::Normal},
    {"imgHeritage2", ToolGlyph::Heritage, ToolFace::Pressed},
    {"imgHeritage3", ToolGlyph::Heritage, ToolFace::Disabled},
    {"imgF91", ToolGlyph::Run, ToolFace::Normal},
    {"imgF92", ToolGlyph::Run, ToolFace::Pressed},
    {"imgPause1", ToolGlyph::Pause, ToolFace::Normal},
    {"imgPause2", ToolGlyph::Pause, ToolFace::Pressed},
    {"imgPause3", ToolGlyph::Pause, ToolFace::Disabled},
    {"imgF81", ToolGlyph::Step, ToolFace::Normal},
    {"imgF82", ToolGlyph::Step, ToolFace::Pressed},
    {"imgF41", ToolGlyph::RunToCursor, ToolFace::Normal},
    {"imgF42", ToolGlyph::RunToCursor, ToolFace::Pressed},
    {"imgF51", ToolGlyph::Breakpoint, ToolFace::Normal},
    {"imgF52", ToolGlyph::Breakpoint, ToolFace::Pressed},
    {"imgF53", ToolGlyph::Breakpoint, ToolFace::Disabled},
    {"imgF61", ToolGlyph::SetCursor, ToolFace::Normal},
    {"imgF62", ToolGlyph::SetCursor, ToolFace::Pressed},
    {"imgF63", ToolGlyph::SetCursor, ToolFace::Disabled},
    {"imgF21", ToolGlyph::Reset, ToolFace::Normal},
    {"imgF22", ToolGlyph::Reset, ToolFace::Pressed},
    {"imgCut1", ToolGlyph::Cut, ToolFace::Normal},
    {"imgCut2", ToolGlyph::Cut, ToolFace::Pressed},
    {"imgCopy1", ToolGlyph::Copy, ToolFace::Normal},
    {"imgCopy2", ToolGlyph::Copy, ToolFace::Pressed},
    {"imgPaste1", ToolGlyph::Paste, ToolFace::Normal},
    {"imgPaste2", ToolGlyph::Paste, ToolFace::Pressed},
    {"imgFind1", ToolGlyph::Find, ToolFace::Normal},
    {"imgFind2", ToolGlyph::Find, ToolFace::Pressed},
    {"imgNext1", ToolGlyph::FindNext, ToolFace::Normal},
    {"imgNext2", ToolGlyph::FindNext, ToolFace::Pressed},
}};

// Dynamic Qt property on each button holding the name of the twin it shows: showPicture writes it,
// setInactive empties it and pictureOf reads it.
const char* const kPictureProperty = "twinPicture";

// The fixed kToolFaceSize square matches the drawn face, so the pixmap fills the button exactly;
// buttons appear in the layout in the order of these calls.
ImageButton* makeButton(QWidget* parent, QHBoxLayout* layout, const char* name, const QString& hint) {
    auto* b = new ImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(kToolFaceSize, kToolFaceSize);
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

} // namespace

QImage drawToolFace(ToolGlyph glyph, ToolFace face) {
    QImage image(kToolFaceSize, kToolFaceSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(face == ToolFace::Pressed ? kFacePressed : kFace);
    QPainter p(&image);
    // With kToolFaceSize 24, last is 23: the outer bevel runs along rows and columns 0 and 23 and
    // the inner one along 1 and 22, which leaves 2..21 for the glyph.
    const int last = kToolFaceSize - 1;
    const bool sunk = face == ToolFace::Pressed;
    // Raised: light top and left, dark bottom and right; sunk in: the other way round.
    p.setPen(sunk ? kDark : kLight);
    p.drawLine(0, 0, last, 0);
    p.drawLine(0, 0, 0, last);
    p.setPen(sunk ? kLight : kDark);
    p.drawLine(0, last, last, last);
    // Where two lines meet, the later one takes the corner pixel, so the top right and bottom left
    // corners get the second pen's colour.
    p.drawLine(last, 0, last, last);
    p.setPen(sunk ? kShadow : kFace);
    p.drawLine(1, 1, last - 1, 1);
    p.drawLine(1, 1, 1, last - 1);
    if (!sunk) {
        p.setPen(kShadow);
        p.drawLine(1, last - 1, last - 1, last - 1);
        p.drawLine(last - 1, 1, last - 1, last - 1);
    }
    const QImage g = face == ToolFace::Disabled ? greyed(drawGlyph(glyph)) : drawGlyph(glyph);
    // The 18-pixel glyph is centred by offset 3 (3 + 18 + 3 = 24) and covers 3..20; a pressed face
    // moves it one pixel right and down, to 4..21, so the picture looks pushed in.
    const int offset = sunk ? 4 : 3;
    p.drawImage(offset, offset, g);
    return image;
}

bool toolTwin(const QString& name, ToolGlyph& glyph, ToolFace& face) {
    // A linear, case-sensitive scan of the 34 entries. glyph and face are written only on a match
    // and stay untouched when false is returned.
    for (const Twin& t : kTwins)
        if (name == QLatin1String(t.name)) {
            glyph = t.glyph;
            face = t.face;
            return true;
        }
    return false;
}

TScriptToolPanel::TScriptToolPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlScriptTools"));
    auto* layout = new QHBoxLayout(this);
    // Margins of 3 above and below around the 24-pixel buttons give exactly kHeight = 24 + 6 = 30,
    // the fixed height set below.
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    imgSave = makeButton(this, layout, "imgSave", QStringLiteral("Save to file ..."));
    imgPak = makeButton(this, layout, "imgPak", QStringLiteral("Compress to Pak ..."));
    layout->addSpacing(8);
    imgHeritage = makeButton(this, layout, "imgHeritage", QStringLiteral("Show / Hide inherited script"));
    layout->addSpacing(8);
    imgF9 = makeButton(this, layout, "imgF9", QStringLiteral("Run (F9)"));
    imgPause = makeButton(this, layout, "imgPause", QStringLiteral("Pause"));
    imgStep = makeButton(this, layout, "imgStep", QStringLiteral("Execute Line (F8)"));
    imgF4 = makeButton(this, layout, "imgF4", QStringLiteral("Run to cursor (F4)"));
    imgF6 = makeButton(this, layout, "imgF6", QStringLiteral("Set cursor here (F6)"));
    imgF2 = makeButton(this, layout, "imgF2", QStringLiteral("Reset execution (Ctrl + F2)"));
    imgF5 = makeButton(this, layout, "imgF5", QStringLiteral("Toggle BreakPoint (F5)"));
    layout->addSpacing(8);
    imgCut = makeButton(this, layout, "imgCut", QStringLiteral("Cut (Ctrl + X)"));
    imgCopy = makeButton(this, layout, "imgCopy", QStringLiteral("Copy (Ctrl + C)"));
    imgPaste = makeButton(this, layout, "imgPaste", QStringLiteral("Paste (Ctrl + V)"));
    layout->addSpacing(8);
    imgFind = makeButton(this, layout, "imgFind", QStringLiteral("Find (Ctrl + F)"));
    imgNext = makeButton(this, layout, "imgNext", QStringLiteral("Find next (F3)"));
    layout->addStretch(1);
    setFixedHeight(kHeight);

    // Each button starts with its normal picture.
    const std::pair<ImageButton*, const char*> normal[] = {
        {imgSave, "imgSave1"}, {imgPak, "imgPak1"},     {imgF9, "imgF91"},       {imgPause, "imgPause3"},
        {imgStep, "imgF81"},   {imgF4, "imgF41"},       {imgF5, "imgF53"},       {imgF6, "imgF63"},
        {imgCut, "imgCut1"},   {imgCopy, "imgCopy1"},   {imgPaste, "imgPaste1"}, {imgFind, "imgFind1"},
        {imgNext, "imgNext1"}, {imgHeritage, "imgHeritage1"}, {imgF2, "imgF21"},
    };
    // Pause, Breakpoint and Set cursor start from their Disabled twins (imgPause3, imgF53,
    // imgF63), so showPicture leaves those three buttons inactive until the window gives them
    // another picture.
    for (const auto& [button, twin] : normal)
        showPicture(button, QString::fromLatin1(twin));
}

void TScriptToolPanel::showPicture(ImageButton* button, const QString& twinName) {
    ToolGlyph glyph;
    ToolFace face;
    // glyph and face are read only after toolTwin has succeeded. A null button or an unknown name
    // leaves the button, its picture and its property as they were.
    if (!button || !toolTwin(twinName, glyph, face))
        return;
    button->setPixmap(QPixmap::fromImage(drawToolFace(glyph, face)));
    button->setProperty(kPictureProperty, twinName);
    // Enabled follows the face: a Disabled twin disables the button and any other twin enables it
    // again, so the window turns a button on and off by picture name alone.
    button->setEnabled(face != ToolFace::Disabled);
    button->setCursor(face == ToolFace::Disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// Empty for a null button, for a button greyed by setInactive, and for one that never got a
// picture through showPicture, since a missing property converts to an empty string.
QString TScriptToolPanel::pictureOf(const ImageButton* button) {
    return button ? button->property(kPictureProperty).toString() : QString();
}

// Unlike showPicture, this draws the disabled face of any glyph, including those without a
// Disabled twin. It records an empty name, so pictureOf afterwards tells this state apart from a
// Disabled twin such as imgF53.
void TScriptToolPanel::setInactive(ImageButton* button, ToolGlyph glyph) {
    button->setPixmap(QPixmap::fromImage(drawToolFace(glyph, ToolFace::Disabled)));
    button->setProperty(kPictureProperty, QString());
    button->setEnabled(false);
    button->setCursor(Qt::ArrowCursor);
}

} // namespace dodari
