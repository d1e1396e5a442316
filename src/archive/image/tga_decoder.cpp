#include "archive/image/tga_decoder.h"

#include <stdexcept>
#include <string>

#include "archive/image/image_limits.h"

namespace dodari {

// Limits: the header is 18 bytes; width and height are 16-bit fields, so the largest claim is
// 65535 x 65535. Sizes above kMaxImagePixels (image_limits.h, 16384 x 16384) are refused, and so
// are sizes far beyond what the pixel data can fill (checkImageFillable; a type or depth whose
// pixels take no data fills nothing, so only a small transparent image is made for it). The
// decoder never reads beyond the given bytes: whatever the header claims, data that end early stop
// the decoding and the rest of the image stays zero.
namespace {

constexpr std::size_t kHeaderSize = 18;

enum : std::uint8_t { kTypeTrueColour = 2, kTypeTrueColourRle = 10 };

// Writes pixels in file order: left to right, bottom row first, moving one row up at each row end.
class PixelWriter {
public:
    explicit PixelWriter(QImage& image)
        : bits_(image.bits()), bytesPerLine_(image.bytesPerLine()), width_(image.width()), height_(image.height())
    {
    }

    bool full() const { return row_ >= height_; }
    void put(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
    {
        auto* line = reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(height_ - 1 - row_) * bytesPerLine_);
        line[x_] = qRgba(r, g, b, a);
        if (++x_ == width_) {
            x_ = 0;
            ++row_;
        }
    }

private:
    std::uint8_t* bits_;
    qsizetype bytesPerLine_;
    int width_;
    int height_;
    int x_ = 0;
    int row_ = 0;
};

struct Colour {
    std::uint8_t b, g, r, a;
};

// Reads one uncompressed pixel of the given depth; false when the data end first.
bool readTrueColour(std::span<const std::uint8_t> data, std::size_t& pos, int depth, Colour& out)
{
    const std::size_t left = data.size() - pos;
    switch (depth) {
    case 32:
        if (left < 4)
            return false;
        out = {data[pos], data[pos + 1], data[pos + 2], data[pos + 3]};
        pos += 4;
        return true;
    case 24:
        if (left < 3)
            return false;
        out = {data[pos], data[pos + 1], data[pos + 2], 255};
        pos += 3;
        return true;
    case 16: {
        if (left < 2)
            return false;
        const unsigned v = data[pos] + 256u * data[pos + 1];
        pos += 2;
        // 5-5-5; the top bit is an attribute bit the game does not use.
        out = {static_cast<std::uint8_t>((v & 0x1F) * 8), static_cast<std::uint8_t>(((v >> 5) & 0x1F) * 8),
               static_cast<std::uint8_t>(((v >> 10) & 0x1F) * 8), 255};
        return true;
    }
    default:
        out = {0, 0, 0, 0};
        return true;
    }
}

// Run-length pixel values are 3 bytes at depth 24 and 4 bytes (with alpha) at every other depth.
bool readRleValue(std::span<const std::uint8_t> data, std::size_t& pos, int depth, Colour& out)
{
    const std::size_t size = depth == 24 ? 3 : 4;
    if (data.size() - pos < size)
        return false;
    out = {data[pos], data[pos + 1], data[pos + 2], depth == 24 ? std::uint8_t(255) : data[pos + 3]};
    pos += size;
    return true;
}

void decodeUncompressed(std::span<const std::uint8_t> data, std::size_t pos, int depth, PixelWriter& out)
{
    if (depth != 16 && depth != 24 && depth != 32)
        return; // every pixel is 0, 0, 0, 0 and the image is already zero
    Colour c{};
    while (!out.full() && readTrueColour(data, pos, depth, c))
        out.put(c.b, c.g, c.r, c.a);
}

void decodeRunLength(std::span<const std::uint8_t> data, std::size_t pos, int depth, PixelWriter& out)
{
    Colour c{};
    while (!out.full() && pos < data.size()) {
        const std::uint8_t header = data[pos++];
        const int count = (header & 0x7F) + 1;
        if (header & 0x80) {
            if (!readRleValue(data, pos, depth, c))
                return;
            for (int i = 0; i < count && !out.full(); ++i)
                out.put(c.b, c.g, c.r, c.a);
        } else {
            for (int i = 0; i < count && !out.full(); ++i) {
                if (!readRleValue(data, pos, depth, c))
                    return;
                out.put(c.b, c.g, c.r, c.a);
            }
        }
    }
}

} // namespace

void DecodeTga(std::span<const std::uint8_t> bytes, QImage& bitmap)
{
    if (bytes.size() < kHeaderSize) {
        throw std::runtime_error("TGA header is truncated: " + std::to_string(bytes.size()) + " bytes, "
                                 + std::to_string(kHeaderSize) + " needed");
    }
    const std::uint8_t idLength = bytes[0];
    const std::uint8_t colourMapType = bytes[1];
    const std::uint8_t imageType = bytes[2];
    const int width = bytes[12] + 256 * bytes[13];
    const int height = bytes[14] + 256 * bytes[15];
    const int depth = bytes[16];

    if (colourMapType != 0 || depth < 16)
        return;

    if (width == 0 || height == 0) {
        bitmap = QImage();
        return;
    }
    checkImageSize("TGA", width, height);
    {
        const std::size_t dataStart = kHeaderSize + idLength;
        const std::uint64_t dataBytes = dataStart < bytes.size() ? bytes.size() - dataStart : 0;
        std::uint64_t fillable = 0;
        if (imageType == kTypeTrueColour && (depth == 16 || depth == 24 || depth == 32))
            fillable = dataBytes / static_cast<std::uint64_t>(depth / 8);
        else if (imageType == kTypeTrueColourRle) // a run packet: one header byte and one value, 128 pixels
            fillable = (dataBytes / (depth == 24 ? 4u : 5u) + 1) * 128;
        checkImageFillable("TGA", width, height, dataBytes, fillable);
    }

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        throw std::runtime_error("TGA image of " + std::to_string(width) + " x " + std::to_string(height)
                                 + " pixels does not fit in memory");
    }
    image.fill(0);

    PixelWriter out(image);
    const std::size_t dataStart = kHeaderSize + idLength;
    if (dataStart < bytes.size()) {
        if (imageType == kTypeTrueColour)
            decodeUncompressed(bytes, dataStart, depth, out);
        else if (imageType == kTypeTrueColourRle)
            decodeRunLength(bytes, dataStart, depth, out);
    }
    bitmap = std::move(image);
}

} // namespace dodari
