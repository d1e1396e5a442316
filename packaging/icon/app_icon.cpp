// Draws the viewer's application icon at one size and writes it as PNG, so the icon is made by the
// build (no binary picture in the sources) and stays sharp at every hicolor size.
// usage: dodari-app-icon SIZE OUT.png
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// An archive crate seen from above one corner, on a dark rounded tile: three faces of a cube.
void drawIcon(QPainter& p, double s)
{
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s * 0.18, s * 0.18);
    QLinearGradient background(0, 0, 0, s);
    background.setColorAt(0, QColor(44, 62, 96));
    background.setColorAt(1, QColor(18, 24, 40));
    p.fillPath(tile, background);

    const QPointF top(s * 0.50, s * 0.16);
    const QPointF left(s * 0.18, s * 0.33);
    const QPointF right(s * 0.82, s * 0.33);
    const QPointF centre(s * 0.50, s * 0.50);
    const QPointF bottomLeft(s * 0.18, s * 0.70);
    const QPointF bottomRight(s * 0.82, s * 0.70);
    const QPointF bottom(s * 0.50, s * 0.87);

    p.setPen(QPen(QColor(30, 20, 10), s / 64.0 + 0.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(246, 178, 74));
    p.drawPolygon(QPolygonF({top, right, centre, left}));
    p.setBrush(QColor(214, 128, 40));
    p.drawPolygon(QPolygonF({left, centre, bottom, bottomLeft}));
    p.setBrush(QColor(168, 92, 28));
    p.drawPolygon(QPolygonF({centre, right, bottomRight, bottom}));

    // The band that ties the crate: the archive's lid seen as a strap over two faces.
    if (s >= 24) {
        p.setPen(QPen(QColor(250, 236, 200), s / 28.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(s * 0.34, s * 0.245), QPointF(s * 0.66, s * 0.415));
        p.drawLine(QPointF(s * 0.66, s * 0.415), QPointF(s * 0.66, s * 0.785));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dodari-app-icon SIZE OUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "dodari-app-icon: size %s is outside 8..1024\n", argv[1]);
        return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        drawIcon(painter, size);
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "dodari-app-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
