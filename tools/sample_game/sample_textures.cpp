// Pictures: textures in every stored form the decoders read, the characters' and props' textures
// (BMP, JPG and TGA, one keyed with pure black), and a script's icon.
#include <algorithm>

#include <QColor>
#include <QImage>

#include "fixtures/bmp_writer.h"
#include "fixtures/jpeg_writer.h"
#include "fixtures/tga_writer.h"
#include "sample_content.h"

namespace dodari::sample {

namespace {

// Red rises with x and green with y, each from 0 to 255, while blue stays at 96. Alpha is 255, or
// with alpha set it ramps along the diagonal, e.g. on 16x8 from 0 at (0,0) to 21*255/22=243 at
// (15,6) and 255 at (15,7). Width and height must be at least 2, since w-1 and h-1 are divisors.
QImage gradient(int w, int h, QImage::Format format, bool alpha)
{
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / (w - 1), y * 255 / (h - 1), 96, alpha ? (x + y) * 255 / (w + h - 2) : 255));
    return image;
}

// The 256-entry palette is a brown ramp. Each index is (x/4)*16 + y*2, plus 40 on every fourth
// column, masked to 0..255 so it wraps; x=4, y=3 gives 16+6+40=62.
QImage palettedDoor()
{
    QImage image(32, 64, QImage::Format_Indexed8);
    QVector<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(90 + i / 4, 50 + i / 5, 20 + i / 8));
    image.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, static_cast<uint>(((x / 4) * 16 + y * 2 + (x % 4 == 0 ? 40 : 0)) & 0xFF));
    return image;
}

// A cloth-like pattern in one base colour: stripes and a darker seam, never pure black (so only
// the keyed texture is keyed).
QImage cloth(int w, int h, QColor base, int stripe)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alternating stripe-sized cells add 24 and every 16th row subtracts 40. The clamp
            // floors each channel at 8, so base 40 on a seam gives 40-40=0, which is raised to 8.
            const int shade = ((x / stripe + y / stripe) % 2 ? 24 : 0) + (y % 16 == 0 ? -40 : 0);
            image.setPixelColor(x, y, QColor(std::clamp(base.red() + shade, 8, 255),
                                             std::clamp(base.green() + shade, 8, 255),
                                             std::clamp(base.blue() + shade, 8, 255)));
        }
    return image;
}

// A face: skin with two eyes and a mouth, so the front of a head is recognisable.
QImage face(QColor skin)
{
    // With a stripe of 32 on a 32x32 image the whole face is one cell, so only row 0's seam
    // darkens the skin. The eyes are 3x4 blocks at columns 8-10 and 21-23, and the mouth runs
    // along row 23.
    QImage image = cloth(32, 32, skin, 32);
    for (int y = 10; y < 14; ++y)
        for (int x : {8, 9, 10, 21, 22, 23})
            image.setPixelColor(x, y, QColor(30, 30, 60));
    for (int x = 10; x < 22; ++x)
        image.setPixelColor(x, 23, QColor(120, 30, 30));
    return image;
}

// Red cloth with pure black holes: uploaded with an alpha channel, its black texels cut out.
QImage keyedCape()
{
    // The holes are alternate 4-pixel column bands below row 48, plus a disc of radius under 5
    // around (16,24).
    QImage image = cloth(32, 64, QColor(170, 30, 30), 8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((y > 48 && (x / 4) % 2 == 0) || ((x - 16) * (x - 16) + (y - 24) * (y - 24) < 25))
                image.setPixelColor(x, y, QColor(0, 0, 0));
    return image;
}

// A flame on black, with alpha: keyed where the picture is black.
QImage flame()
{
    QImage image(16, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 8, dy = y - 20;
            // The ellipse narrows as y grows because the bound is 120 - y. At column 8, row 20
            // gives 0 < 100, so it is inside, and green 120+y*4 peaks at 244 on row 31.
            const bool inside = dx * dx * 4 + dy * dy < 120 - y;
            image.setPixelColor(x, y, inside ? QColor(255, 120 + y * 4, 20, 220) : QColor(0, 0, 0, 0));
        }
    return image;
}

} // namespace

// The paletted door goes to kData and the rest to kGraph. Each 24-bit TGA takes the opaque
// gradient and each 32-bit one the translucent gradient.
void addImages(SampleGame& game)
{
    game.addEntry(kData, kTextures + "door.bmp", fixtures::writeBmp(palettedDoor()));
    game.addEntry(kGraph, kTextures + "wall24.bmp", fixtures::writeBmp(gradient(24, 16, QImage::Format_RGB888, false)),
                  dictionary(1024));
    game.addEntry(kGraph, kTextures + "stone.jpg", fixtures::writeJpeg(gradient(32, 32, QImage::Format_RGB888, false), 85),
                  raw());
    const QImage opaque = gradient(16, 8, QImage::Format_ARGB32, false);
    const QImage translucent = gradient(16, 8, QImage::Format_ARGB32, true);
    game.addEntry(kGraph, kTextures + "sky24.tga", fixtures::writeTga(opaque, 24, false, ""), dictionary(2048));
    game.addEntry(kGraph, kTextures + "sky32.tga", fixtures::writeTga(translucent, 32, false, ""));
    game.addEntry(kGraph, kTextures + "banner_rle24.tga", fixtures::writeTga(opaque, 24, true, "rle"), raw());
    game.addEntry(kGraph, kTextures + "banner_rle32.tga", fixtures::writeTga(translucent, 32, true, ""));
}

// These names match those the scripts use, e.g. human_tunic in TWEAK SKIN and human_tunic_red as
// the tunic variable's value.
void addCharacterTextures(SampleGame& game)
{
    const QColor skin(222, 172, 130);
    game.addEntry(kGraph, kTextures + "human_skin.bmp", fixtures::writeBmp(face(skin)));
    game.addEntry(kGraph, kTextures + "human_tunic.jpg", fixtures::writeJpeg(cloth(32, 32, QColor(40, 70, 160), 4), 90));
    game.addEntry(kGraph, kTextures + "human_tunic_red.bmp", fixtures::writeBmp(cloth(32, 32, QColor(160, 40, 40), 4)),
                  raw());
    game.addEntry(kGraph, kTextures + "human_leggings.tga",
                  fixtures::writeTga(cloth(16, 32, QColor(110, 80, 50), 2), 24, true, ""));
    game.addEntry(kGraph, kTextures + "human_cape.bmp", fixtures::writeBmp(keyedCape()));

    game.addEntry(kGraph, kTextures + "helmet_iron.tga", fixtures::writeTga(face(QColor(150, 150, 160)), 24, false, ""));
    game.addEntry(kGraph, kTextures + "armor_steel.bmp", fixtures::writeBmp(cloth(32, 32, QColor(170, 175, 185), 8)));
    game.addEntry(kGraph, kTextures + "leggings_chain.jpg",
                  fixtures::writeJpeg(cloth(16, 32, QColor(120, 120, 130), 1), 85), raw());

    game.addEntry(kGraph, kTextures + "goblin_skin.bmp", fixtures::writeBmp(face(QColor(90, 150, 60))));
    game.addEntry(kGraph, kTextures + "goblin_rags.tga",
                  fixtures::writeTga(cloth(16, 16, QColor(100, 90, 60), 3), 24, false, "", true));

    game.addEntry(kGraph, kTextures + "chest_wood.jpg", fixtures::writeJpeg(cloth(32, 32, QColor(130, 90, 45), 2), 80));
    // The flame stays 32-bit so its alpha is kept. The icon below converts it to RGB888, which
    // drops alpha, so its transparent (0,0,0,0) texels become black.
    game.addEntry(kGraph, kTextures + "torch_flame.tga", fixtures::writeTga(flame(), 32, true, ""));

    // The torch script's icon, beside the script.
    game.addEntry(kData, kItems + "provisions\\torch\\torch[icon].bmp", fixtures::writeBmp(flame().convertToFormat(QImage::Format_RGB888)));
}

} // namespace dodari::sample
