/*
 * Checks DecodeTga, which decodes TGA bytes into a caller-supplied QImage. Round trips through the
 * writeTga fixture cover raw 16-, 24- and 32-bit files and run-length 24- and 32-bit files. All of
 * them must decode as ARGB32 with the losses expectedAt allows, while tgaFile builds bare headers
 * for the edge cases. Those cases pin the decoder's rules: 16-bit pixels as 555, run-length values
 * of four bytes at other depths and runs clipped at the image end. They also cover colour-mapped
 * or shallow files leaving the bitmap untouched, unknown types giving transparent black, truncated
 * data keeping what was read, and size limits enforced before the bitmap changes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "archive/image/tga_decoder.h"
#include "fixtures/tga_writer.h"

namespace dodari {
namespace {

using fixtures::TgaRlePackets;
using fixtures::writeTga;
using Bytes = std::vector<std::uint8_t>;

// 7 x 5 pixels with runs (equal neighbours, also across row ends) and single pixels, every alpha
// value different from 255 in places.
QImage sampleImage()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb c;
            // Columns 4 to 6 of every row and columns 0 to 2 of row 2 share one opaque colour.
            // Rows 1 and 3 both end with the pixels that start row 2, so a run of six crosses a
            // row end whichever way the rows are stored.
            if (x >= 4 || (y == 2 && x < 3))
                c = qRgba(200, 40, 16, 255); // runs spanning row ends
            else
                c = qRgba(10 + 30 * x, 20 + 40 * y, 8 * (x + y), 60 + 20 * x + 10 * y);
            image.setPixel(x, y, c);
        }
    }
    return image;
}

// Sixteen-bit files keep only the top five bits of each channel and carry no alpha, so red 100
// comes back as 96 (100 & 0xF8). A 24-bit file loses only alpha.
QRgb expectedAt(QRgb c, int depth)
{
    switch (depth) {
    case 32:
        return c;
    case 24:
        return qRgba(qRed(c), qGreen(c), qBlue(c), 255);
    default:
        return qRgba(qRed(c) & 0xF8, qGreen(c) & 0xF8, qBlue(c) & 0xF8, 255);
    }
}

QImage decode(const Bytes& bytes)
{
    QImage out;
    // DecodeTga fills the passed image in place; starting from a null image shows what a fresh
    // call produces.
    DecodeTga(bytes, out);
    return out;
}

// An 18-byte header followed by `data`.
Bytes tgaFile(std::uint8_t colourMapType, std::uint8_t type, int width, int height, std::uint8_t depth,
              const Bytes& data = {}, std::uint8_t descriptor = 0)
{
    // Byte 0 (the image id length), the colour map fields at 3 to 7 and the origin at 8 to 11 stay
    // zero. Width and height go in little-endian at 12 to 15, cut to 16 bits by the casts, so
    // 65535 becomes FF FF.
    Bytes b(18, 0);
    b[1] = colourMapType;
    b[2] = type;
    b[12] = static_cast<std::uint8_t>(width);
    b[13] = static_cast<std::uint8_t>(width >> 8);
    b[14] = static_cast<std::uint8_t>(height);
    b[15] = static_cast<std::uint8_t>(height >> 8);
    b[16] = depth;
    b[17] = descriptor;
    for (std::uint8_t v : data)
        b.push_back(v);
    return b;
}

void expectAllPixels(const QImage& image, QRgb value)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), value) << "at " << x << "," << y;
}

struct RoundTrip {
    int depth;
    bool rle;
};

class TgaRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(TgaRoundTrip, DecodesTheWrittenImageAs32BitBgra)
{
    const QImage source = sampleImage();
    const QImage decoded = decode(writeTga(source, GetParam().depth, GetParam().rle, ""));
    // The format is ARGB32 at every depth, so 24- and 16-bit files, which carry no alpha, come
    // back with alpha 255.
    ASSERT_EQ(decoded.format(), QImage::Format_ARGB32);
    ASSERT_EQ(decoded.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            ASSERT_EQ(decoded.pixel(x, y), expectedAt(source.pixel(x, y), GetParam().depth)) << x << "," << y;
    // Memory order is blue, green, red, alpha.
    const uchar* p = decoded.constScanLine(0);
    const QRgb first = decoded.pixel(0, 0);
    EXPECT_EQ(p[0], qBlue(first));
    EXPECT_EQ(p[1], qGreen(first));
    EXPECT_EQ(p[2], qRed(first));
    EXPECT_EQ(p[3], qAlpha(first));
}

// 16-bit run-length files are left out: the decoder reads 4-byte values for them (see below).
INSTANTIATE_TEST_SUITE_P(Depths, TgaRoundTrip,
                         testing::Values(RoundTrip{32, false}, RoundTrip{24, false}, RoundTrip{16, false},
                                         RoundTrip{32, true}, RoundTrip{24, true}),
                         [](const auto& info) {
                             // Test names come out as, for example, "32Rle" or "16Raw".
                             return std::to_string(info.param.depth) + (info.param.rle ? "Rle" : "Raw");
                         });

TEST(TgaDecoder, ImageIdIsSkipped)
{
    const QImage source = sampleImage();
    for (bool rle : {false, true}) {
        const QImage plain = decode(writeTga(source, 32, rle, ""));
        // The id holds a zero byte, so its length of 5 must come from the header rather than from
        // the end of a C string.
        const std::string_view id("ab\0de", 5);
        const QImage withId = decode(writeTga(source, 32, rle, id));
        EXPECT_EQ(writeTga(source, 32, rle, id).at(0), 5);
        // Equality with the id-less decode shows the decoder skips exactly the id's bytes before
        // reading pixels.
        EXPECT_EQ(withId, plain) << "rle " << rle;
    }
}

TEST(TgaDecoder, PacketsAcrossRowEndsDecodeLikePacketsSplitAtRowEnds)
{
    const QImage source = sampleImage();
    for (int depth : {24, 32}) {
        const Bytes across = writeTga(source, depth, true, "", false, TgaRlePackets::AcrossRows);
        const Bytes split = writeTga(source, depth, true, "", false, TgaRlePackets::SplitAtRowEnds);
        // Without a packet crossing a row end both encodings would be identical and the comparison
        // would prove nothing.
        ASSERT_NE(across, split) << "the sample must have packets that cross row ends";
        EXPECT_EQ(decode(across), decode(split)) << depth;
    }
}

TEST(TgaDecoder, RowsAreBottomUpWhateverTheOriginBit)
{
    const QImage source = sampleImage();
    // The file is marked top-down, yet the decoder still takes the first stored row as the bottom
    // one, so the result is the source flipped vertically.
    const QImage decoded = decode(writeTga(source, 32, false, "", true));
    EXPECT_EQ(decoded, source.mirrored(false, true));
}

TEST(TgaDecoder, SixteenBitPixelsAre555WithTheTopBitIgnored)
{
    struct Case {
        std::uint16_t value;
        QRgb expected;
    };
    // Bits 10 to 14 are red, 5 to 9 green and 0 to 4 blue, each shifted left by 3 with no low-bit
    // fill. So 0x1F gives 248 and 0x0421, one in each field, gives 8, 8, 8. Bit 15 alone gives
    // black, and alpha is always 255.
    const Case cases[] = {
        {0xFFFF, qRgba(248, 248, 248, 255)}, {0x7C00, qRgba(248, 0, 0, 255)}, {0x03E0, qRgba(0, 248, 0, 255)},
        {0x001F, qRgba(0, 0, 248, 255)},     {0x8000, qRgba(0, 0, 0, 255)},   {0x0421, qRgba(8, 8, 8, 255)},
    };
    for (const Case& c : cases) {
        // Type 2 (uncompressed), 1 × 1, 16 bits; the value is stored low byte first.
        const QImage image = decode(tgaFile(0, 2, 1, 1, 16, {std::uint8_t(c.value), std::uint8_t(c.value >> 8)}));
        EXPECT_EQ(image.pixel(0, 0), c.expected) << std::hex << c.value;
    }
}

TEST(TgaDecoder, RunLengthValuesOfOtherDepthsAreFourBytes)
{
    // A 16-bit run-length file: each value is read as blue, green, red, alpha.
    const QImage image = decode(tgaFile(0, 10, 3, 1, 16, {0x81, 10, 20, 30, 40, 0x00, 1, 2, 3, 4}));
    // Header 0x81 is a run (top bit set) of 2 pixels (low seven bits plus one) with value bytes
    // 10, 20, 30, 40. Then 0x00 is a raw packet of one pixel with 1, 2, 3, 4. Blue comes first, so
    // 30 is red.
    EXPECT_EQ(image.pixel(0, 0), qRgba(30, 20, 10, 40));
    EXPECT_EQ(image.pixel(1, 0), qRgba(30, 20, 10, 40));
    EXPECT_EQ(image.pixel(2, 0), qRgba(3, 2, 1, 4));
}

TEST(TgaDecoder, RunPacketsStopAtTheTopRow)
{
    // One run of 128 pixels for a 2 x 2 image, followed by bytes that must be ignored.
    const QImage image = decode(tgaFile(0, 10, 2, 2, 24, {0xFF, 1, 2, 3, 0x80, 9, 9, 9}));
    // Header 0xFF asks for 128 pixels but the 2 × 2 image takes only 4, so decoding stops there
    // and the run packet of 9, 9, 9 after it is never applied. Bytes 1, 2, 3 are blue, green, red.
    expectAllPixels(image, qRgba(3, 2, 1, 255));
}

TEST(TgaDecoder, ColourMappedOrShallowImagesLeaveTheBitmapUntouched)
{
    struct Case {
        std::uint8_t colourMapType, type, depth;
    };
    // Every case has either a colour map or a depth below 16. Even with 64 bytes of data present,
    // not one pixel may be written and the RGB888 format must remain.
    const Case cases[] = {{1, 1, 8}, {1, 2, 24}, {0, 2, 8}, {0, 3, 8}, {0, 2, 15}, {0, 10, 0}};
    for (const Case& c : cases) {
        QImage bitmap(3, 2, QImage::Format_RGB888);
        bitmap.fill(qRgb(1, 2, 3));
        const QImage before = bitmap;
        DecodeTga(tgaFile(c.colourMapType, c.type, 4, 4, c.depth, Bytes(64, 0xAB)), bitmap);
        EXPECT_EQ(bitmap, before) << int(c.colourMapType) << " " << int(c.type) << " " << int(c.depth);
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    }
}

TEST(TgaDecoder, OtherTypesAndDepthsGiveATransparentBlackImage)
{
    struct Case {
        std::uint8_t type, depth;
    };
    // Unknown image types, and uncompressed data of a depth the decoder does not read.
    const Case cases[] = {{0, 32}, {1, 24}, {3, 16}, {9, 24}, {11, 32}, {2, 20}, {2, 48}};
    for (const Case& c : cases) {
        QImage bitmap(1, 1, QImage::Format_RGB32);
        bitmap.fill(qRgb(9, 9, 9));
        DecodeTga(tgaFile(0, c.type, 5, 3, c.depth, Bytes(200, 0x7F)), bitmap);
        EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32);
        EXPECT_EQ(bitmap.size(), QSize(5, 3));
        expectAllPixels(bitmap, 0);
    }
}

// Cutting a file anywhere in its pixel data keeps the pixels decoded so far (a prefix in file
// order) and leaves the rest zero.
TEST(TgaDecoder, TruncatedDataKeepThePartialImage)
{
    const QImage source = sampleImage();
    for (int depth : {16, 24, 32}) {
        for (bool rle : {false, true}) {
            if (depth == 16 && rle)
                continue;
            // The two-byte id puts the first pixel byte at offset 20, after the 18-byte header.
            const Bytes full = writeTga(source, depth, rle, "id");
            const QImage complete = decode(full);
            // Cuts start at 18 so the header is always whole; anything shorter throws, as
            // ShortHeaderIsAnError shows.
            for (std::size_t cut = 18; cut < full.size(); ++cut) {
                const QImage partial = decode(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
                ASSERT_EQ(partial.size(), complete.size());
                bool ended = false;
                int decoded = 0;
                // Rows are walked bottom-up, the order the file stores them. Pixels count as
                // decoded while they match the complete image and are nonzero; after the first
                // that does not, every pixel must be zero. No sample pixel is zero, since alpha is
                // at least 60, so a zero marks where decoding stopped.
                for (int row = 0; row < complete.height(); ++row) {
                    const int y = complete.height() - 1 - row;
                    for (int x = 0; x < complete.width(); ++x) {
                        const QRgb p = partial.pixel(x, y);
                        if (!ended && p == complete.pixel(x, y) && p != 0) {
                            ++decoded;
                            continue;
                        }
                        ended = true;
                        ASSERT_EQ(p, 0u) << "depth " << depth << " rle " << rle << " cut " << cut << " at " << x
                                         << "," << y;
                    }
                }
                if (!rle) {
                    const std::size_t pixelSize = static_cast<std::size_t>(depth / 8);
                    // For raw data only whole pixels count: at 24 bits a cut at 30 leaves 10 pixel
                    // bytes, so 3 pixels. Cuts at 18 or 19 end inside the id and decode none.
                    EXPECT_EQ(static_cast<std::size_t>(decoded), cut < 20 ? 0 : (cut - 20) / pixelSize) << cut;
                }
            }
        }
    }
}

TEST(TgaDecoder, ShortHeaderIsAnError)
{
    QImage bitmap;
    try {
        // One byte short of the 18-byte header.
        DecodeTga(Bytes(17, 0), bitmap);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
    }
    // The throw comes before the bitmap is assigned, so it stays null.
    EXPECT_TRUE(bitmap.isNull());
}

TEST(TgaDecoder, AbsurdSizeIsRefusedWithoutTouchingTheBitmap)
{
    QImage bitmap(2, 2, QImage::Format_RGB32);
    bitmap.fill(qRgb(1, 1, 1));
    const QImage before = bitmap;
    for (bool rle : {false, true}) {
        try {
            // 65535 × 65535 pixels at 4 bytes is about 16 GiB. Uncompressed and run-length headers
            // must both be refused with the bitmap untouched.
            DecodeTga(tgaFile(0, rle ? 10 : 2, 65535, 65535, 32), bitmap);
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
        }
        EXPECT_EQ(bitmap, before);
    }
}

// A header alone can claim a gigabyte; the decoder allocates only what the data present can fill
// (plus a small allowance for pictures cut short), and refuses the rest before touching the bitmap.
TEST(TgaDecoder, SizeBeyondWhatTheDataCanFillIsRefused)
{
    struct Case {
        std::uint8_t type, depth;
        int width, height;
        std::size_t dataBytes;
        bool accepted;
    };
    // The accepted cases are a raw 16-bit file with exactly 2 bytes per pixel, a run-length file
    // its packets can nearly fill, and a small empty file within the allowance.
    const Case cases[] = {
        {2, 32, 16384, 16384, 0, false},      // the 18-byte file claiming 1 GiB
        {10, 32, 16384, 16384, 0, false},
        {3, 32, 16384, 16384, 100, false},    // a type whose pixels take no data
        {2, 20, 8192, 8192, 100, false},      // a depth whose pixels take no data
        {10, 24, 16384, 16384, 4 * 4096, false},
        {10, 24, 8192, 190, 4 * 4096, true},  // 4096 run packets fill 8192 x 64, plus the allowance
        {2, 24, 1024, 1024, 0, true},         // within the allowance: a short file shows what it has
        {2, 16, 4096, 4096, 2 * 4096 * 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.depth) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height) + " with " + std::to_string(c.dataBytes));
        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(qRgb(1, 1, 1));
        const QImage before = bitmap;
        Bytes data(c.dataBytes, 0);
        // Each four bytes form a run header 0xFF (128 pixels) and one 24-bit value, so 4096
        // packets in 16384 bytes cover 524288 pixels, that is 8192 × 64. A 16384 × 16384 image
        // needs far more and is refused.
        for (std::size_t i = 0; c.type == 10 && i + 3 < data.size(); i += 4)
            data[i] = 0xFF; // run packets of 128 pixels
        try {
            DecodeTga(tgaFile(0, c.type, c.width, c.height, c.depth, data), bitmap);
            // On acceptance the bitmap takes the header's size even where the data run out.
            EXPECT_TRUE(c.accepted);
            EXPECT_EQ(bitmap.size(), QSize(c.width, c.height));
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.accepted) << e.what();
            EXPECT_NE(std::string(e.what()).find("can fill at most"), std::string::npos) << e.what();
            EXPECT_EQ(bitmap, before);
        }
    }
}

TEST(TgaDecoder, ZeroSizeGivesAnEmptyBitmap)
{
    QImage bitmap(2, 2, QImage::Format_RGB32);
    // Zero width with a nonzero height still gives a null image, replacing the 2 × 2 bitmap.
    DecodeTga(tgaFile(0, 2, 0, 7, 32), bitmap);
    EXPECT_TRUE(bitmap.isNull());
}

TEST(TgaDecoder, ImageIdLongerThanTheFileGivesAnEmptyPicture)
{
    Bytes file = tgaFile(0, 2, 2, 2, 24, {1, 2, 3});
    // Byte 0 is the id length: 200 id bytes are claimed, but only 3 bytes follow the header.
    file[0] = 200;
    const QImage image = decode(file);
    // No exception: the header's size is kept and every pixel stays transparent black.
    EXPECT_EQ(image.size(), QSize(2, 2));
    expectAllPixels(image, 0);
}

} // namespace
} // namespace dodari
