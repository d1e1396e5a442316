#pragma once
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

    QWidget* const tbBitmap;
    TImageView* img = nullptr;
    QMenu* popoImg = nullptr;
    QAction* mnuNegatif = nullptr;
    QAction* mnuTransparent = nullptr;
};

} // namespace dodari
