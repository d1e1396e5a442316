/*
 * Checks that decodeBmp reads back what the fixture writer writeBmp produces, and that it refuses
 * damaged files with a clear std::runtime_error. The round-trip table lists how each source image
 * is built, the writer options to use and the format and stored bit depth expected back.
 * roundTripCases expands the table into parameters for the parameterised suite. The remaining
 * tests write a valid file and then patch header fields or bytes at fixed offsets before decoding,
 * or they assemble a short file by hand.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "archive/image/bmp_decoder.h"
#include "fixtures/bmp_writer.h"

namespace dodari {
namespace {

using fixtures::BmpWriteOptions;
using fixtures::writeBmp;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 13; // odd: rows need padding at every depth
constexpr int kHeight = 6;

// Each channel is a different linear function of x and y; alpha is 255 unless asked for. For
// example, (2,1) gives red 39, green 43 and blue 222, and alpha 44 with alpha on. Across the 13 x
// 6 grid, the values stay within 5–209 for red, 3–203 for green, 68–255 for blue and 0–234 for
// alpha.
QRgb colourAt(int x, int y, bool alpha = false)
{
    return qRgba(17 * x + 5, 40 * y + 3, 255 - 11 * (x + y), alpha ? 30 * y + 7 * x : 255);
}

// Pixels with x < 5 use index 1, giving runs for the RLE cases; the rest use (x + 3y) mod colours.
// For example, with 16 colours pixel (7,2) is 13.
QImage indexedImage(int colours)
{
    QImage image(kWidth, kHeight, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(qRgb(i * 7 % 256, 255 - i % 256, (i * 31) % 256));
    image.setColorTable(table);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, x < 5 ? 1 : (x + 3 * y) % colours); // runs for the RLE cases
    return image;
}

// A pixel is 1 when x(y+1) is a multiple of 3, so all of column 0 and all of rows 2 and 5 are 1.
QImage monoImage()
{
    QImage image(kWidth, kHeight, QImage::Format_Mono);
    image.setColorTable({qRgb(10, 20, 30), qRgb(250, 240, 230)});
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, (x * y + x) % 3 == 0 ? 1 : 0);
    return image;
}

QImage colourImage(QImage::Format format)
{
    const bool alpha = format == QImage::Format_ARGB32;
    QImage image(kWidth, kHeight, format);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, colourAt(x, y, alpha));
    return image;
}

// make builds the source image, and indexedBits and runLength go into BmpWriteOptions. expected is
// the QImage format decodeBmp must return, and storedBits is the text it must record under
// kBmpBitsPerPixelKey.
struct RoundTrip {
    const char* name;
    std::function<QImage()> make;
    int indexedBits;
    bool runLength;
    QImage::Format expected;
    const char* storedBits;
};

// Mono and two-colour Indexed1 both come back as Format_Mono at 1 bit, even with indexedBits 8 for
// Mono. 4-bit files, plain or run-length, come back as Format_Indexed8, and both 16-bit layouts
// are recorded as "16".
const RoundTrip kRoundTrips[] = {
    {"Mono", monoImage, 8, false, QImage::Format_Mono, "1"},
    {"Indexed1", [] { return indexedImage(2); }, 1, false, QImage::Format_Mono, "1"},
    {"Indexed4", [] { return indexedImage(16); }, 4, false, QImage::Format_Indexed8, "4"},
    {"Indexed8", [] { return indexedImage(256); }, 8, false, QImage::Format_Indexed8, "8"},
    {"Rle4", [] { return indexedImage(16); }, 4, true, QImage::Format_Indexed8, "4"},
    {"Rle8", [] { return indexedImage(200); }, 8, true, QImage::Format_Indexed8, "8"},
    {"Rgb555", [] { return colourImage(QImage::Format_RGB555); }, 8, false, QImage::Format_RGB555, "16"},
    {"Rgb565", [] { return colourImage(QImage::Format_RGB16); }, 8, false, QImage::Format_RGB16, "16"},
    {"Rgb888", [] { return colourImage(QImage::Format_RGB888); }, 8, false, QImage::Format_RGB888, "24"},
    {"Rgb32", [] { return colourImage(QImage::Format_RGB32); }, 8, false, QImage::Format_RGB32, "32"},
    {"Argb32", [] { return colourImage(QImage::Format_ARGB32); }, 8, false, QImage::Format_ARGB32, "32"},
};

// Compares colours through pixel(), so the check works across formats; the ASSERT leaves the
// helper at the first differing pixel.
void expectSamePixels(const QImage& decoded, const QImage& source)
{
    ASSERT_EQ(decoded.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            ASSERT_EQ(decoded.pixel(x, y), source.pixel(x, y)) << "at " << x << "," << y;
}

struct RoundTripCase {
    RoundTrip format;
    bool topDown;
};

// Every format both ways up, except run-length bitmaps, which are bottom-up only.
std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (const RoundTrip& format : kRoundTrips) {
        cases.push_back({format, false});
        if (!format.runLength)
            cases.push_back({format, true});
    }
    return cases;
}

class BmpRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(BmpRoundTrip, KeepsTheStoredFormatAndPixels)
{
    const RoundTrip& c = GetParam().format;
    const bool topDown = GetParam().topDown;
    const QImage source = c.make();
    BmpWriteOptions options;
    options.topDown = topDown;
    options.indexedBits = c.indexedBits;
    options.runLength = c.runLength;
    const QImage decoded = decodeBmp(writeBmp(source, options));

    EXPECT_EQ(decoded.format(), c.expected);
    EXPECT_EQ(decoded.text(kBmpBitsPerPixelKey), QString(c.storedBits));
    expectSamePixels(decoded, source);
    // rowBytes counts only pixel bytes, for example 13 × 24 / 8 = 39 for RGB888, so scanline
    // padding is not compared.
    if (decoded.format() != QImage::Format_Mono) {
        // Same bytes as the source: the pixel layout is kept, not just the colours.
        const auto rowBytes = static_cast<std::size_t>(source.width() * source.depth() / 8);
        for (int y = 0; y < source.height(); ++y)
            ASSERT_EQ(std::memcmp(decoded.constScanLine(y), source.constScanLine(y), rowBytes), 0) << "row " << y;
    }
    // A decoded table may be longer than the source's (a short table is padded to 256), so only
    // the source's length is compared.
    if (decoded.colorCount() > 0) {
        const QList<QRgb> table = source.colorTable();
        ASSERT_GE(decoded.colorCount(), table.size());
        EXPECT_EQ(decoded.colorTable().mid(0, table.size()), table);
    }
}

// Names join the format name with TopDown or BottomUp, for example Rle8BottomUp.
INSTANTIATE_TEST_SUITE_P(Formats, BmpRoundTrip, testing::ValuesIn(roundTripCases()), [](const auto& info) {
    return std::string(info.param.format.name) + (info.param.topDown ? "TopDown" : "BottomUp");
});

// The two files differ in byte order of rows but must decode equal, and pixel (0,0) confirms that
// the top row lands at y = 0 either way.
TEST(BmpDecoder, TopDownAndBottomUpFilesGiveTheSameImage)
{
    const QImage source = colourImage(QImage::Format_RGB888);
    BmpWriteOptions topDown;
    topDown.topDown = true;
    const Bytes a = writeBmp(source);
    const Bytes b = writeBmp(source, topDown);
    ASSERT_NE(a, b);
    EXPECT_EQ(decodeBmp(a), decodeBmp(b));
    EXPECT_EQ(decodeBmp(a).pixel(0, 0), source.pixel(0, 0));
}

// Bytes 10–11 hold the low half of the pixel data offset. Rows of 13 × 4 = 52 bytes need no
// padding, so stepping by 4 from data + 3 hits the fourth byte of every pixel. The decoder must
// ignore these bytes and store 0xFF there.
TEST(BmpDecoder, ReservedByteOf32BitPixelsIsIgnored)
{
    const QImage source = colourImage(QImage::Format_RGB32);
    Bytes file = writeBmp(source);
    const std::size_t data = file[10] | file[11] << 8;
    for (std::size_t i = data + 3; i < file.size(); i += 4)
        file[i] = 0x12;
    const QImage decoded = decodeBmp(file);
    EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
    expectSamePixels(decoded, source);
    EXPECT_EQ(decoded.constScanLine(0)[3], 0xFF);
}

// Pixels are little-endian 16-bit words, so OR-ing 0x80 into the second byte sets the top bit of
// the first pixel; the decoder must drop it for the pixels to match.
TEST(BmpDecoder, UnusedTopBitOf555PixelsIsCleared)
{
    const QImage source = colourImage(QImage::Format_RGB555);
    Bytes file = writeBmp(source);
    const std::size_t data = file[10] | file[11] << 8;
    file[data + 1] |= 0x80;
    const QImage decoded = decodeBmp(file);
    EXPECT_EQ(decoded.format(), QImage::Format_RGB555);
    expectSamePixels(decoded, source);
}

// withMasks overwrites the three 32-bit masks that follow the 40-byte info header, at offsets 54,
// 58 and 62 of the writer's 16-bit output.
TEST(BmpDecoder, BitFieldMasksChooseTheLayout)
{
    const QImage source = colourImage(QImage::Format_RGB16);
    auto withMasks = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        Bytes file = writeBmp(source);
        for (int i = 0; i < 4; ++i) {
            file[54 + i] = static_cast<std::uint8_t>(r >> (8 * i));
            file[58 + i] = static_cast<std::uint8_t>(g >> (8 * i));
            file[62 + i] = static_cast<std::uint8_t>(b >> (8 * i));
        }
        return decodeBmp(file);
    };

    // 5-5-5 given as bit fields is the plain 16-bit layout.
    EXPECT_EQ(withMasks(0x7C00, 0x03E0, 0x001F).format(), QImage::Format_RGB555);

    // Any other layout is converted: here red and blue trade places.
    const QImage swapped = withMasks(0x001F, 0x07E0, 0xF800);
    ASSERT_EQ(swapped.format(), QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto* line = reinterpret_cast<const std::uint16_t*>(source.constScanLine(y));
            const unsigned v = line[x];
            const QRgb expected = qRgb(((v & 0x1F) * 255 + 15) / 31, (((v >> 5) & 0x3F) * 255 + 31) / 63,
                                       ((v >> 11) * 255 + 15) / 31);
            ASSERT_EQ(swapped.pixel(x, y), expected) << x << "," << y;
        }
    }
}

// A three-entry table is padded to 256 entries with black, and the first three entries stay as
// written.
TEST(BmpDecoder, ShortColourTableIsCompletedWithBlack)
{
    const QImage source = indexedImage(3);
    const QImage decoded = decodeBmp(writeBmp(source));
    ASSERT_EQ(decoded.colorCount(), 256);
    EXPECT_EQ(decoded.colorTable().mid(0, 3), source.colorTable());
    EXPECT_EQ(decoded.color(3), qRgb(0, 0, 0));
    EXPECT_EQ(decoded.color(255), qRgb(0, 0, 0));
    expectSamePixels(decoded, source);
}

TEST(BmpDecoder, LastRowWithoutPaddingIsAccepted)
{
    const QImage source = colourImage(QImage::Format_RGB888);
    Bytes file = writeBmp(source);
    // Each RGB888 row of 39 bytes is padded to 40, so dropping the final byte removes only the
    // padding of the last stored row.
    file.resize(file.size() - 1); // 13 x 3 = 39 bytes of pixels, 1 byte of padding
    expectSamePixels(decodeBmp(file), source);
}

// A bitmap with an OS/2 core header: 16-bit sizes, colour entries of 3 bytes.
TEST(BmpDecoder, ReadsCoreHeaders)
{
    Bytes file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,  // file header, pixels at 32
                  12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 8, 0,             // 3 x 2, 8 bits
                  0, 0, 255, 0, 255, 0,                            // red, green
                  0, 1, 0, 0, 1, 1, 0, 0};                        // bottom row, top row
    // Colour entries are stored blue, green, red, so 0,0,255 is red. The bottom row comes first,
    // so y = 1 has indices 0 1 0 and y = 0 has 1 1 0.
    const QImage image = decodeBmp(file);
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 0, 0));
}

// A run-length file with hand-made escapes: `indexBits` 8 or 4, `width` x 3 pixels, 16 grey
// levels, then `data` as the pixel bytes.
Bytes runLengthFile(int indexBits, int width, int height, const Bytes& data)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, i * 16, i * 16));
    image.setColorTable(table);
    image.fill(0);
    BmpWriteOptions options;
    options.indexedBits = indexBits;
    options.runLength = true;
    Bytes file = writeBmp(image, options);
    // Bytes 10–11 give the pixel data offset; the writer's pixel stream after it is cut off and
    // replaced by data.
    const std::size_t offset = file[10] | file[11] << 8;
    file.resize(offset);
    file.insert(file.end(), data.begin(), data.end());
    for (int i = 34; i < 38; ++i)
        file[static_cast<std::size_t>(i)] = 0; // image size unknown
    return file;
}

// Palette indices row by row, top row first, matching Case::expected.
std::vector<std::vector<int>> indices(const QImage& image)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < image.height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < image.width(); ++x)
            rows.back().push_back(image.pixelIndex(x, y));
    }
    return rows;
}

TEST(BmpDecoder, RunLengthEscapes)
{
    struct Case {
        const char* name;
        int bits, width, height;
        Bytes data;
        std::vector<std::vector<int>> expected; // top row first
    };
    // In the rle4 case, the run 5,0x12 alternates the two nibbles into 1 2 1 2 1, and the absolute
    // run of 3 takes 3, 4, 5 from 0x34 0x50. In the last case, after the bottom row's two 7s, the
    // delta 0,5 moves five rows away, past the top row, which ends the bitmap and leaves the top
    // row at 0.
    const Case cases[] = {
        {"rle8 absolute, delta, clipped run",
         8, 4, 3,
         {3, 1, 0, 0,             // bottom row: three 1s, end of line
          0, 3, 2, 3, 2, 0, 0, 0, // absolute run of 3 (padded), end of line
          0, 2, 2, 0, 5, 3, 0, 1}, // move right by 2, run of 5 clipped at the row end, end of bitmap
         {{0, 0, 3, 3}, {2, 3, 2, 0}, {1, 1, 1, 0}}},
        {"rle4 alternating run and odd absolute run",
         4, 5, 2,
         {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
         {{3, 4, 5, 0, 0}, {1, 2, 1, 2, 1}}},
        {"delta past the top row ends the bitmap",
         8, 2, 2,
         {2, 7, 0, 2, 0, 5},
         {{0, 0}, {7, 7}}},
    };
    for (const Case& c : cases) {
        const QImage image = decodeBmp(runLengthFile(c.bits, c.width, c.height, c.data));
        ASSERT_EQ(image.format(), QImage::Format_Indexed8) << c.name;
        EXPECT_EQ(indices(image), c.expected) << c.name;
    }
}

// Run-length data can leave a picture undrawn (an early end of bitmap, deltas); a header claiming
// far more pixels than the data could draw is refused before the picture is allocated.
TEST(BmpDecoder, RunLengthSizeBeyondWhatTheDataCanDrawIsRefused)
{
    // A 16384 × 16384 header is 268,435,456 pixels with only an end-of-bitmap marker behind it,
    // and must be refused with "can fill at most". A 512 × 512 header (262,144 pixels) with the
    // same data must still decode.
    for (const int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        try {
            decodeBmp(runLengthFile(bits, 16384, 16384, {0, 1}));
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("can fill at most"), std::string::npos) << e.what();
        }
        // Small pictures ended early stay readable.
        const QImage small = decodeBmp(runLengthFile(bits, 512, 512, {0, 1}));
        EXPECT_EQ(small.size(), QSize(512, 512));
    }
}

// readU32, setU32 and setU16 read and write little-endian values at a byte offset.
std::uint32_t readU32(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void setU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void setU16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(BmpDecoder, BadFilesGiveClearErrors)
{
    const Bytes indexed = writeBmp(indexedImage(256));
    const Bytes rgb = writeBmp(colourImage(QImage::Format_RGB888));
    BmpWriteOptions rle;
    rle.runLength = true;
    const Bytes rle8 = writeBmp(indexedImage(256), rle);

    struct Case {
        const char* name;
        Bytes base;
        std::function<void(Bytes&)> damage;
        const char* message;
    };
    // Each case copies a valid file, damages it and expects its message as a substring. Per the
    // case names, the patched offsets are 10 (pixel offset), 14 (header size), 18 (width), 22
    // (height), 28 (bits per pixel), 30 (compression) and 46 (colour count).
    const Case cases[] = {
        {"empty", {}, [](Bytes& b) { b.clear(); }, "not a BMP file"},
        {"wrong signature", indexed, [](Bytes& b) { b[1] = 'X'; }, "not a BMP file"},
        {"cut in the file header", indexed, [](Bytes& b) { b.resize(12); }, "file header is truncated"},
        {"cut in the bitmap header", indexed, [](Bytes& b) { b.resize(30); }, "bitmap header is truncated"},
        {"odd header size", indexed, [](Bytes& b) { setU32(b, 14, 20); }, "unsupported bitmap header size 20"},
        {"header larger than the file", indexed, [](Bytes& b) { setU32(b, 14, 0x7FFFFFFF); },
         "bitmap header is truncated"},
        {"zero width", indexed, [](Bytes& b) { setU32(b, 18, 0); }, "bad width 0"},
        {"negative width", indexed, [](Bytes& b) { setU32(b, 18, static_cast<std::uint32_t>(-5)); }, "bad width -5"},
        {"zero height", indexed, [](Bytes& b) { setU32(b, 22, 0); }, "bad height 0"},
        {"most negative height", indexed, [](Bytes& b) { setU32(b, 22, 0x80000000u); }, "too large"},
        {"huge size", indexed,
         [](Bytes& b) {
             setU32(b, 18, 100000);
             setU32(b, 22, 100000);
         },
         "too large"},
        {"odd bits per pixel", rgb, [](Bytes& b) { setU16(b, 28, 7); }, "unsupported bits per pixel 7"},
        {"embedded JPEG", rgb, [](Bytes& b) { setU32(b, 30, 4); }, "JPEG"},
        {"embedded PNG", rgb, [](Bytes& b) { setU32(b, 30, 5); }, "PNG"},
        {"unknown compression", rgb, [](Bytes& b) { setU32(b, 30, 9); }, "unknown compression 9"},
        {"RLE8 on 24 bits", rgb, [](Bytes& b) { setU32(b, 30, 1); }, "RLE8 compression with 24 bits"},
        {"bit fields on 24 bits", rgb, [](Bytes& b) { setU32(b, 30, 3); }, "bit-field compression with 24 bits"},
        {"pixels beyond the end", rgb, [](Bytes& b) { setU32(b, 10, static_cast<std::uint32_t>(b.size() + 10)); },
         "beyond the end of the file"},
        {"pixels inside the headers", rgb, [](Bytes& b) { setU32(b, 10, 20); }, "inside the headers"},
        {"no colour table", indexed,
         [](Bytes& b) {
             // The colour count is set to 0, the 256 four-byte entries are removed and the pixel
             // offset is moved to 54, so the 8-bit image has no table to read.
             setU32(b, 46, 0);
             b.erase(b.begin() + 54, b.begin() + 54 + 1024);
             setU32(b, 10, 54);
         },
         "colour table is missing"},
        {"cut in the pixel data", rgb, [](Bytes& b) { b.resize(b.size() - 20); }, "pixel data is truncated"},
        {"cut before the end-of-bitmap marker", rle8, [](Bytes& b) { b.resize(b.size() - 2); }, "end-of-bitmap"},
    };
    for (const Case& c : cases) {
        Bytes file = c.base;
        c.damage(file);
        try {
            decodeBmp(file);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// Every prefix of a valid file either decodes or throws std::runtime_error; nothing else.
TEST(BmpDecoder, EveryPrefixFailsCleanly)
{
    BmpWriteOptions rle;
    rle.runLength = true;
    BmpWriteOptions rle4 = rle;
    rle4.indexedBits = 4;
    const Bytes files[] = {
        writeBmp(indexedImage(256)), writeBmp(monoImage()), writeBmp(colourImage(QImage::Format_RGB16)),
        writeBmp(colourImage(QImage::Format_ARGB32)), writeBmp(indexedImage(256), rle),
        writeBmp(indexedImage(16), rle4),
    };
    // Every cut from 0 to size − 1 is tried; a prefix that does decode must be longer than the
    // pixel data offset. Only std::runtime_error is caught, so any other exception fails the test.
    for (const Bytes& full : files) {
        const std::size_t data = readU32(full, 10);
        for (std::size_t cut = 0; cut < full.size(); ++cut) {
            const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
            try {
                const QImage image = decodeBmp(prefix);
                EXPECT_GT(cut, data) << "decoded without pixel data";
            } catch (const std::runtime_error&) {
            }
        }
    }
}

} // namespace
} // namespace dodari
