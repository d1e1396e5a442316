#pragma once
// The image view `img`: one picture, centred on its sheet, with two options — the negative of the
// picture and the transparency of its black pixels, through which the sheet's background shows.
#include <QImage>
#include <QWidget>

namespace dodari {

// Inverts every colour of the picture in place; inverting twice restores it. Direct-colour pictures
// have their colour bytes inverted (the bytes of each line's pixels; a 32-bit picture keeps its
// alpha byte, so an opaque picture stays visible); palette pictures have their colour table
// inverted, so that the shown colours — not the indices into the table — become their negatives.
void applyNegative(QImage& image);

// The picture as drawn with transparency on: black pixels fully transparent, others unchanged.
QImage blackMadeTransparent(const QImage& image);

class TImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void clear();

    bool transparent() const { return transparent_; }
    void setTransparent(bool on);

    // The top-left corner of the centred picture.
    QPoint pictureOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QImage shown_; // picture_ as drawn (black keyed out while transparent)
    bool transparent_ = false;
};

} // namespace dodari
