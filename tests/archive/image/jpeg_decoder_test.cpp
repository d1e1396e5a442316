/*
 * Checks decodeJpeg by encoding generated gradients with the writeJpeg fixture and comparing what
 * comes back. Colour and grayscale sources must both return as 24-bit RGB, within a tolerance
 * because JPEG is lossy. Failures must arrive as std::runtime_error carrying a shared prefix plus
 * a case-specific text. errorOf turns each call into that message, or into the sentinel "no
 * exception", so the cases compare strings. A patched frame size and every truncated prefix of a
 * valid file must also throw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "archive/image/jpeg_decoder.h"
#include "fixtures/bmp_writer.h"
#include "fixtures/jpeg_writer.h"

namespace dodari {
namespace {

using fixtures::writeJpeg;
using Bytes = std::vector<std::uint8_t>;

QImage gradient(QImage::Format format)
{
    // Red rises 6 per column and green 12 per row, while blue is 128 + 2x − 3y. Every channel
    // therefore stays inside 0..255 (red up to 216, green up to 240, blue 68..200) and none wraps.
    // Neither 37 nor 21 is a multiple of 8, so the last JPEG blocks in each direction are partial.
    QImage image(37, 21, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(6 * x, 12 * y, 128 + 2 * x - 3 * y));
    return image.convertToFormat(format);
}

void expectClose(const QImage& decoded, const QImage& source, int tolerance)
{
    // A size mismatch stops here, before pixel() is asked for coordinates outside the decoded
    // image. ASSERT ends only this helper, not the calling test.
    ASSERT_EQ(decoded.size(), source.size());
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb a = decoded.pixel(x, y);
            const QRgb b = source.pixel(x, y);
            ASSERT_LE(std::abs(qRed(a) - qRed(b)), tolerance) << x << "," << y;
            ASSERT_LE(std::abs(qGreen(a) - qGreen(b)), tolerance) << x << "," << y;
            ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), tolerance) << x << "," << y;
        }
    }
}

std::string errorOf(const Bytes& bytes)
{
    // Only std::runtime_error is caught; any other exception escapes and fails the test that
    // called errorOf.
    try {
        decodeJpeg(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no exception";
}

TEST(JpegDecoder, DecodesColourImagesAs24BitRgb)
{
    const QImage source = gradient(QImage::Format_RGB888);
    const QImage decoded = decodeJpeg(writeJpeg(source, 95));
    ASSERT_EQ(decoded.format(), QImage::Format_RGB888);
    expectClose(decoded, source, 10);
    // Byte order red, green, blue.
    const QRgb p = decoded.pixel(36, 0);
    EXPECT_EQ(decoded.constScanLine(0)[36 * 3], qRed(p));
    EXPECT_EQ(decoded.constScanLine(0)[36 * 3 + 2], qBlue(p));
    // The expected red at column 36 is 6 × 36 = 216; a left-right mirror would put 0 there.
    EXPECT_GT(qRed(p), 180);
}

TEST(JpegDecoder, ConvertsGrayscaleToRgb)
{
    const QImage source = gradient(QImage::Format_Grayscale8);
    const QImage decoded = decodeJpeg(writeJpeg(source, 95));
    ASSERT_EQ(decoded.format(), QImage::Format_RGB888);
    for (int y = 0; y < decoded.height(); ++y) {
        const uchar* line = decoded.constScanLine(y);
        for (int x = 0; x < decoded.width(); ++x) {
            // A grayscale JPEG must be expanded with the same value in all three bytes of each
            // pixel.
            ASSERT_EQ(line[3 * x], line[3 * x + 1]);
            ASSERT_EQ(line[3 * x], line[3 * x + 2]);
        }
    }
    expectClose(decoded, source, 6);
}

TEST(JpegDecoder, BadDataGiveLibjpegsMessage)
{
    const Bytes good = writeJpeg(gradient(QImage::Format_RGB888), 90);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // Each case's message is only searched for as a substring, next to the shared prefix checked
    // below.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"not a JPEG", fixtures::writeBmp(gradient(QImage::Format_RGB888)), "Not a JPEG file"},
        {"cut in half", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
         "Premature end of JPEG file"},
        {"cut before the end marker", Bytes(good.begin(), good.end() - 2), "Premature end of JPEG file"},
        {"markers only", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, "JPEG"},
    };
    for (const Case& c : cases) {
        const std::string message = errorOf(c.bytes);
        EXPECT_NE(message.find("JPEG image cannot be decoded"), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
}

TEST(JpegDecoder, AbsurdSizeIsRefused)
{
    Bytes file = writeJpeg(gradient(QImage::Format_RGB888), 90);
    // Start of frame: FF C0, length (2), precision (1), height (2), width (2), big-endian.
    std::size_t sof = 0;
    for (std::size_t i = 0; i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    }
    // Offset 0 holds the start-of-image marker, so a result of 0 can only mean no FF C0 pair was
    // found.
    ASSERT_NE(sof, 0u);
    // Counting from the marker's 0xFF at sof, the length takes sof + 2 and 3 and the precision sof
    // + 4. Height therefore starts at sof + 5 and width at sof + 7. 0xFD 0xE8 is 253 × 256 + 232.
    file[sof + 5] = 0xFD;
    file[sof + 6] = 0xE8; // height 65000
    file[sof + 7] = 0xFD;
    file[sof + 8] = 0xE8; // width 65000
    EXPECT_NE(errorOf(file).find("too large"), std::string::npos) << errorOf(file);
}

TEST(JpegDecoder, EveryPrefixFailsCleanly)
{
    const Bytes full = writeJpeg(gradient(QImage::Format_RGB888), 75);
    // Cuts run from the empty file up to one byte short of the full file, so every prefix lacks at
    // least the last byte of the end marker.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_NE(errorOf(prefix), "no exception") << cut;
    }
}

} // namespace
} // namespace dodari
