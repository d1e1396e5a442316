/*
 * Fills the Image sheet's page with a TImageView and gives it a popup with two checkable options,
 * "Négatif" and "Transparent", which the view's context-menu request opens at the clicked point.
 * showBitmap inverts an incoming picture while the negative option is checked, then hands it to
 * the view. The negative handler inverts the picture already shown. Because inverting twice
 * restores a picture, the check mark and the screen stay in step. Transparency is kept by the
 * view; the action's check only mirrors it.
 */
#include "app/image_sheet.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include "app/image_view.h"

namespace dodari {

TImageSheet::TImageSheet(QWidget* page, QWidget* menuParent) : QObject(page), tbBitmap(page) {
    img = new TImageView;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(img);

    popoImg = new QMenu(menuParent);
    popoImg->setObjectName(QStringLiteral("popoImg"));
    mnuNegatif = popoImg->addAction(QString::fromUtf8("Négatif"));
    mnuNegatif->setObjectName(QStringLiteral("mnuNegatif"));
    mnuNegatif->setCheckable(true);
    mnuTransparent = popoImg->addAction(QStringLiteral("Transparent"));
    mnuTransparent->setObjectName(QStringLiteral("mnuTransparent"));
    mnuTransparent->setCheckable(true);
    // Starts in step with the view's own default rather than assuming unchecked.
    mnuTransparent->setChecked(img->transparent());
    connect(mnuNegatif, &QAction::triggered, this, [this] { mnuNegatifClick(); });
    connect(mnuTransparent, &QAction::triggered, this, [this] { mnuTransparentClick(); });
    // The view emits this signal only because it sets Qt::CustomContextMenu; pos is widget-local,
    // hence the mapping to screen coordinates.
    connect(img, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popoImg->popup(img->mapToGlobal(pos)); });
}

// Taken by value, so the inversion below works on the sheet's copy of the caller's image.
void TImageSheet::showBitmap(QImage picture) {
    if (mnuNegatif->isChecked())
        applyNegative(picture);
    img->setPicture(picture);
}

void TImageSheet::clear() {
    img->clear();
}

void TImageSheet::mnuNegatifClick() {
    // The action has toggled its own check mark; the picture on screen follows at once.
    QImage picture = img->picture();
    // picture() is the stored original, not the black-keyed copy, so setPicture rebuilds the
    // transparency from the newly inverted pixels.
    applyNegative(picture);
    img->setPicture(picture);
}

void TImageSheet::mnuTransparentClick() {
    // Toggles from the view's state, then resyncs the check mark to it.
    img->setTransparent(!img->transparent());
    mnuTransparent->setChecked(img->transparent());
}

} // namespace dodari
