// The Image sheet on its own page, without the window: pictures shown with the negative option,
// the option inverting the picture on screen, and the transparency switch.
#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>

#include "app/image_sheet.h"
#include "app/image_view.h"

namespace dodari {
namespace {

// Tests the Image sheet built on a bare page widget with a separate window widget. The helpers
// make a 4x2 picture with one black pixel and its negative through the same applyNegative call, so
// expected pictures are computed the way the sheet's results are compared. The negative stays on
// across later showBitmap calls until it is triggered again, clear leaves a null picture, and the
// transparency action and the view's flag change together.
QImage twoColours() {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    image.setPixel(0, 0, qRgb(0, 0, 0));
    return image;
}

// The image is taken by value, so the caller's copy stays plain.
QImage inverted(QImage image) {
    applyNegative(image);
    return image;
}

TEST(ImageSheetAlone, NegativeAppliesToThePictureShownAndToLaterOnes) {
    QWidget page;
    QWidget window;
    TImageSheet sheet(&page, &window);
    // The sheet's view must sit inside the page it was given, not inside the window.
    ASSERT_TRUE(page.isAncestorOf(sheet.img));
    EXPECT_FALSE(sheet.mnuNegatif->isChecked());

    sheet.showBitmap(twoColours());
    EXPECT_EQ(sheet.img->picture(), twoColours());
    // Triggering a checkable action toggles its check mark, and the shown picture must change at
    // once, without another showBitmap.
    sheet.mnuNegatif->trigger();
    EXPECT_TRUE(sheet.mnuNegatif->isChecked());
    EXPECT_EQ(sheet.img->picture(), inverted(twoColours()));

    QImage other(3, 3, QImage::Format_RGB32);
    other.fill(qRgb(90, 90, 90));
    // Negative is still checked, so a new bitmap of another size is shown inverted too.
    sheet.showBitmap(other);
    EXPECT_EQ(sheet.img->picture(), inverted(other));

    // A second trigger unchecks it and the plain picture comes back.
    sheet.mnuNegatif->trigger();
    EXPECT_EQ(sheet.img->picture(), other);
    sheet.clear();
    EXPECT_TRUE(sheet.img->picture().isNull());
}

TEST(ImageSheetAlone, TransparentFollowsItsCheckMark) {
    QWidget page;
    // The same widget serves as both page and window here.
    TImageSheet sheet(&page, &page);
    EXPECT_EQ(sheet.mnuTransparent->isChecked(), sheet.img->transparent());
    // The loop expects true first, so both the check mark and the view must start unchecked.
    for (bool expected : {true, false}) {
        sheet.mnuTransparent->trigger();
        EXPECT_EQ(sheet.img->transparent(), expected);
        EXPECT_EQ(sheet.mnuTransparent->isChecked(), expected);
    }
}

} // namespace
} // namespace dodari
