#pragma once
#include <functional>
// The Image sheet (`tbBitmap`): the image view `img` and its popup `popoImg` with the negative and
// transparency options. The sheet knows nothing of the catalogue: the frame hands it decoded
// pictures (an image entry, a script's icon, a texture).
#include <QImage>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace dodari {

class TImageView;

class TImageSheet : public QObject {
    Q_OBJECT
public:
    // Fills the page with the image view; the popup menu belongs to menuParent (the window).
    TImageSheet(QWidget* page, QWidget* menuParent);

    // Shows a picture with the options applied (inverted while "Négatif" is checked).
    void showBitmap(QImage picture);
    void clear();

    void mnuNegatifClick();
    void mnuTransparentClick();
    // "Save as PNG…": the picture as shown (negative and transparency applied) as a PNG file,
    // encoded as extraction encodes pictures. Problems go to onError.
    void mnuSavePngClick();
    // The name proposed for the file (the entry's name with ".png"), set with the picture.
    QString suggestedName;
    std::function<void(const QString& text)> onError;

    QWidget* const tbBitmap;
    TImageView* img = nullptr;
    QMenu* popoImg = nullptr;
    QAction* mnuNegatif = nullptr;
    QAction* mnuTransparent = nullptr;
    QAction* mnuSavePng = nullptr;
};

} // namespace dodari
