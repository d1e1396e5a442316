/*
 * Draws the tree's five 16-pixel icons with QPainter, picks one for each node, and orders
 * siblings. treeIconIndex looks only at whether a node is an entry, whether its entry names an
 * archive, and whether looseFileFor finds a file on disk. treeIcon hands out the matching icon,
 * drawn on first use and kept from then on.
 */
#include "app/tree_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "platform/cp1252.h"

namespace dodari {
namespace {

constexpr int kSize = 16;

// Starts transparent, so only the drawn shapes and their antialiased edges show in the tree.
QPixmap blank() {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap folder(bool open) {
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(150, 110, 20));
    // The tab and the back of the folder.
    p.setBrush(QColor(230, 180, 60));
    // Coordinates on half pixels put the 1-pixel pen lines on whole pixel rows, so the outlines
    // stay sharp under antialiasing.
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    if (open) {
        // The front flap tilted forward.
        QPainterPath flap;
        flap.moveTo(1.5, 13.5);
        flap.lineTo(4.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(12.5, 13.5);
        flap.closeSubpath();
        p.setBrush(QColor(255, 225, 120));
        p.drawPath(flap);
    }
    return pm;
}

// A page with a folded corner, in the given colours.
void drawPage(QPainter& p, const QColor& fill, const QColor& line) {
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10.5, 1.5);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(line);
    p.setBrush(fill);
    p.drawPath(page);
    p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
}

QPixmap archiveEntry(bool overridden) {
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPage(p, QColor(225, 232, 245), QColor(60, 80, 130));
    // A packed band across the page: the bytes live in an archive.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 100, 170));
    p.drawRect(QRectF(4, 8, 9, 3));
    if (overridden) {
        // The loose copy on disk wins: a bright orange corner with a white tick.
        p.setBrush(QColor(240, 120, 0));
        p.setPen(QColor(150, 60, 0));
        p.drawEllipse(QRectF(7.5, 7.5, 8, 8));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(9.5, 11.5), QPointF(11, 13));
        p.drawLine(QPointF(11, 13), QPointF(13.5, 9.5));
    }
    return pm;
}

QPixmap userFile() {
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPage(p, QColor(220, 245, 220), QColor(30, 120, 40));
    p.setPen(QColor(30, 120, 40));
    // Three lines of text, at y = 6.5, 9 and 11.5; the next step, 14, ends the loop.
    for (double y = 6.5; y < 14; y += 2.5)
        p.drawLine(QPointF(5, y), QPointF(12, y));
    return pm;
}

} // namespace

int treeIconIndex(const Catalogue& catalogue, const TreeNode& node, bool expanded) {
    if (!node.isEntry())
        return expanded ? kIconDirOpen : kIconDirClosed;
    // An entry without an archive name is a file only the user added; the expanded flag matters
    // only for folders.
    if (node.data->archive.empty())
        return kIconUserFile;
    return looseFileFor(catalogue, &node).empty() ? kIconArchiveEntry : kIconOverridden;
}

const QIcon& treeIcon(int index) {
    // Built on the first call and reused; the order matches TreeIcon's values 0 to 4.
    static const std::array<QIcon, kTreeIconCount> icons = {
        QIcon(folder(false)), QIcon(folder(true)), QIcon(archiveEntry(false)), QIcon(archiveEntry(true)),
        QIcon(userFile()),
    };
    static const QIcon none;
    // Any other index, kTreeIconCount included, gives an empty icon.
    if (index < 0 || index >= kTreeIconCount)
        return none;
    return icons[static_cast<std::size_t>(index)];
}

int tvDirCompare(const TreeNode& a, const TreeNode& b) {
    if (a.isEntry() != b.isEntry())
        return a.isEntry() ? 1 : -1;
    // Upper-casing makes "map" and "MAP" compare equal, and equal names also give +1.
    return asciiUpper(a.text) < asciiUpper(b.text) ? -1 : 1;
}

} // namespace dodari
