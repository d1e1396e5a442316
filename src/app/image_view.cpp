/*
 * Inverts colours or keys out black in a QImage, and draws one picture centred in a widget.
 * TImageView keeps the original picture_ and a derived shown_. setPicture, clear and
 * setTransparent all pass through setPicture, which rebuilds shown_ from picture_ and transparent_
 * and schedules a repaint, so what is painted always follows both. applyNegative is called from
 * outside, on a copy, before the result goes back through setPicture.
 */
#include "app/image_view.h"

#include <QPainter>

namespace dodari {

void applyNegative(QImage& image) {
    if (image.isNull())
        return;
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    // Inverting the palette keeps each entry's alpha byte; for example 0xFF102030 becomes
    // 0xFFEFDFCF.
    case QImage::Format_Indexed8: {
        QList<QRgb> table = image.colorTable();
        for (QRgb& c : table)
            c = (c & 0xFF000000u) | (~c & 0x00FFFFFFu);
        image.setColorTable(table);
        return;
    }
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB555:
    case QImage::Format_RGB16: {
        // Only the pixel bytes of a line are counted, not any padding at its end; a 10-pixel
        // RGB888 line gives 30 bytes. Flipping every bit of a 16-bit pixel inverts each packed
        // channel.
        const int bytes = image.width() * (image.depth() / 8);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int i = 0; i < bytes; ++i)
                line[i] = static_cast<uchar>(~line[i]);
        }
        return;
    }
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        break;
    // After this conversion the image keeps its new 32-bit format.
    default:
        // Premultiplied and other layouts cannot be inverted byte by byte.
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    }
    // XOR with 0x00FFFFFF flips red, green and blue and leaves alpha; opaque black 0xFF000000
    // becomes 0xFFFFFFFF.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] ^= 0x00FFFFFFu;
    }
}

QImage blackMadeTransparent(const QImage& image) {
    if (image.isNull())
        return image;
    // Works on a converted copy, so the caller's picture is untouched.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Any pixel whose RGB is zero, whatever its alpha, becomes fully transparent.
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0)
                line[x] = 0;
    }
    return out;
}

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("img"));
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TImageView::setPicture(const QImage& picture) {
    picture_ = picture;
    shown_ = transparent_ ? blackMadeTransparent(picture_) : picture_;
    update();
}

void TImageView::clear() {
    setPicture(QImage());
}

void TImageView::setTransparent(bool on) {
    transparent_ = on;
    setPicture(picture_);
}

QPoint TImageView::pictureOrigin() const {
    // A picture larger than the widget gets a negative origin and is cropped equally on both
    // sides.
    return {(width() - picture_.width()) / 2, (height() - picture_.height()) / 2};
}

void TImageView::paintEvent(QPaintEvent*) {
    // The sheet's background is drawn by the sheet; only the picture is painted here.
    if (shown_.isNull())
        return;
    QPainter p(this);
    p.drawImage(pictureOrigin(), shown_);
}

} // namespace dodari
