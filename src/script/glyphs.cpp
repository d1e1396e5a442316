/*
 * Builds three small glyph images pixel by pixel on transparent backgrounds: a red disc, a yellow
 * arrow outlined in black and a green square with its corners cut off. Each is made once on first
 * use and then shared.
 */
#include "script/glyphs.h"

#include <QPainter>
#include <cstdlib>

namespace dodari {

namespace {

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage makeBreakpoint()
{
    QImage img = blank(9, 9);
    // Drawn pixel by pixel so the disc looks the same whatever the paint engine's antialiasing.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // Doubled coordinates put the centre (4, 4) at exactly 0; d2 <= 64 is a radius of 4
            // pixels, and d2 > 40 rings the rim in dark red.
            const int dx = 2 * x - 8;
            const int dy = 2 * y - 8;
            const int d2 = dx * dx + dy * dy;
            if (d2 <= 64)
                img.setPixel(x, y, d2 > 40 ? qRgb(128, 0, 0) : qRgb(240, 0, 0));
        }
    // A light pixel up and to the left of the centre serves as a highlight.
    img.setPixel(3, 3, qRgb(255, 160, 160));
    return img;
}

QImage makeArrow()
{
    QImage img = blank(9, 11);
    // A shaft (rows 3..7, columns 0..4) and a head narrowing to the point at (8, 5).
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool shaft = x <= 4 && y >= 3 && y <= 7;
            // The head spans |y - 5| <= 8 - x: nine rows at x = 4, narrowing to one row at x = 8.
            const bool head = x >= 4 && std::abs(y - 5) <= 8 - x;
            if (!shaft && !head)
                continue;
            const bool edge = (shaft && (x == 0 || ((y == 3 || y == 7) && x < 4))) ||
                              (head && (std::abs(y - 5) == 8 - x || (x == 4 && std::abs(y - 5) > 2)));
            img.setPixel(x, y, edge ? qRgb(0, 0, 0) : qRgb(255, 255, 0));
        }
    return img;
}

QImage makeExecutable()
{
    QImage img = blank(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
            if (!corner)
                img.setPixel(x, y, qRgb(0, 160, 0));
        }
    return img;
}

} // namespace

const QImage& breakpointGlyph()
{
    static const QImage img = makeBreakpoint();
    return img;
}

const QImage& currentLineGlyph()
{
    static const QImage img = makeArrow();
    return img;
}

const QImage& executableGlyph()
{
    static const QImage img = makeExecutable();
    return img;
}

} // namespace dodari
