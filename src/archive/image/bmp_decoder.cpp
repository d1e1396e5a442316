/*
 * Decodes a BMP file held in memory into a QImage, raising runtime_error with a reason for
 * anything it cannot read. decodeBmp reads and checks the header through Bytes, whose reads are
 * bounds-checked, loads a colour table for images of 8 bits per pixel or fewer, then hands off to
 * the run-length decoder for RLE4 and RLE8 or to the uncompressed decoder otherwise. The header
 * fixes the width, a positive height with a separate row order, the bit depth, the compression,
 * the channel masks and where the colour table and the pixels start; both decoders turn file rows
 * into image rows through imageRow.
 */
#include "archive/image/bmp_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "archive/image/image_limits.h"

namespace dodari {
namespace {

// Rows of 16- and 32-bit files are copied as they stand into Qt's formats, which hold their
// pixels in native byte order.
static_assert(std::endian::native == std::endian::little, "BMP rows are copied as little-endian pixels");

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12; // OS/2 1.x: 16-bit sizes, 3-byte colour entries
constexpr std::uint32_t kInfoHeaderSize = 40; // Windows 3.x and its longer successors

// Values of the header's compression field; JPEG and PNG are recognised only so they can be
// refused by name.
enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

[[noreturn]] void fail(const std::string& problem)
{
    throw std::runtime_error("BMP image cannot be decoded: " + problem);
}

// Little-endian reads at absolute offsets, each checked against the end of the data.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    const std::uint8_t* at(std::size_t offset) const { return data_.data() + offset; }

    void need(std::size_t offset, std::size_t count, const char* what) const
    {
        // The test never forms offset + count, which could wrap: an offset past the end fails
        // first, then count is compared with the bytes left.
        if (offset > data_.size() || count > data_.size() - offset) {
            fail(std::string(what) + " is truncated (" + std::to_string(count) + " bytes needed at offset "
                 + std::to_string(offset) + ", the file has " + std::to_string(data_.size()) + ")");
        }
    }
    std::uint16_t u16(std::size_t offset, const char* what) const
    {
        need(offset, 2, what);
        return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
    }
    std::uint32_t u32(std::size_t offset, const char* what) const
    {
        need(offset, 4, what);
        return static_cast<std::uint32_t>(data_[offset]) | static_cast<std::uint32_t>(data_[offset + 1]) << 8
               | static_cast<std::uint32_t>(data_[offset + 2]) << 16 | static_cast<std::uint32_t>(data_[offset + 3]) << 24;
    }
    std::int32_t i32(std::size_t offset, const char* what) const { return static_cast<std::int32_t>(u32(offset, what)); }

private:
    std::span<const std::uint8_t> data_;
};

struct Header {
    std::uint32_t headerSize = 0;
    std::uint32_t dataOffset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    // The colour table follows the header: 4-byte blue, green, red, reserved entries after an info
    // header, 3-byte blue, green, red entries after a core header.
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
};

// Validates everything the decoders rely on: positive dimensions, a supported depth for the
// compression, masks for 16- and 32-bit pixels, and a pixel offset between the end of the headers
// and the end of the file.
Header readHeader(const Bytes& in)
{
    if (in.size() < 2 || in.at(0)[0] != 'B' || in.at(0)[1] != 'M')
        fail("not a BMP file (no \"BM\" signature)");
    Header h;
    h.dataOffset = in.u32(10, "file header");
    h.headerSize = in.u32(14, "bitmap header");
    const std::size_t info = kFileHeaderSize;

    // The core header has unsigned 16-bit sizes and no compression field, so such files stay kRgb
    // and are always bottom-up.
    if (h.headerSize == kCoreHeaderSize) {
        h.width = in.u16(info + 4, "bitmap header");
        h.height = in.u16(info + 6, "bitmap header");
        h.bitsPerPixel = in.u16(info + 10, "bitmap header");
        h.paletteEntrySize = 3;
        h.paletteOffset = info + h.headerSize;
    } else if (h.headerSize >= kInfoHeaderSize) {
        // The whole declared header has to be present before any field is read, so a cut-off long
        // header fails with a single message.
        in.need(info, h.headerSize, "bitmap header");
        h.width = in.i32(info + 4, "bitmap header");
        const std::int32_t height = in.i32(info + 8, "bitmap header");
        h.bitsPerPixel = in.u16(info + 14, "bitmap header");
        h.compression = in.u32(info + 16, "bitmap header");
        h.imageSize = in.u32(info + 20, "bitmap header");
        h.coloursUsed = in.u32(info + 32, "bitmap header");
        h.topDown = height < 0;
        // Negation happens in 64 bits, so a height of INT32_MIN becomes 2147483648 instead of
        // overflowing.
        h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
        h.paletteOffset = info + h.headerSize;

        if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
            const int count = h.compression == kAlphaBitFields ? 4 : 3;
            std::size_t maskOffset = info + kInfoHeaderSize;
            // The masks sit at header offset 40 in both cases: after a 40-byte header they are
            // extra bytes that push the colour table back by 12 or 16 bytes, while longer headers
            // hold them inside.
            if (h.headerSize == kInfoHeaderSize) {
                // Masks follow the short header, before any colour table.
                h.paletteOffset += 4u * count;
            }
            for (int i = 0; i < count; ++i)
                h.masks[i] = in.u32(maskOffset + 4u * i, "bit-field masks");
            // Headers of 56 bytes or more carry an alpha mask at header offset 52, which a
            // three-mask file would otherwise leave unread.
            if (h.headerSize >= 56 && count == 3)
                h.masks[3] = in.u32(info + 52, "bitmap header");
        }
    } else {
        fail("unsupported bitmap header size " + std::to_string(h.headerSize));
    }

    if (h.width <= 0)
        fail("bad width " + std::to_string(h.width));
    if (h.height <= 0)
        fail("bad height " + std::to_string(h.height));
    checkImageSize("BMP", h.width, h.height);

    switch (h.compression) {
    case kRgb:
        if (h.bitsPerPixel != 1 && h.bitsPerPixel != 4 && h.bitsPerPixel != 8 && h.bitsPerPixel != 16
            && h.bitsPerPixel != 24 && h.bitsPerPixel != 32)
            fail("unsupported bits per pixel " + std::to_string(h.bitsPerPixel));
        break;
    case kRle8:
        if (h.bitsPerPixel != 8)
            fail("RLE8 compression with " + std::to_string(h.bitsPerPixel) + " bits per pixel");
        break;
    case kRle4:
        if (h.bitsPerPixel != 4)
            fail("RLE4 compression with " + std::to_string(h.bitsPerPixel) + " bits per pixel");
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (h.bitsPerPixel != 16 && h.bitsPerPixel != 32)
            fail("bit-field compression with " + std::to_string(h.bitsPerPixel) + " bits per pixel");
        break;
    case kJpeg:
        fail("embedded JPEG data are not supported");
    case kPng:
        fail("embedded PNG data are not supported");
    default:
        fail("unknown compression " + std::to_string(h.compression));
    }

    // Uncompressed 16- and 32-bit pixels get the default layouts, 5-5-5 and 8-8-8 with the top
    // bits unused, so decodeUncompressed selects a direct copy for them.
    if (h.compression == kRgb && (h.bitsPerPixel == 16 || h.bitsPerPixel == 32)) {
        if (h.bitsPerPixel == 16) {
            h.masks[0] = 0x7C00;
            h.masks[1] = 0x03E0;
            h.masks[2] = 0x001F;
        } else {
            h.masks[0] = 0x00FF0000;
            h.masks[1] = 0x0000FF00;
            h.masks[2] = 0x000000FF;
        }
        h.masks[3] = 0;
    }
    // readPalette relies on dataOffset >= paletteOffset when it sizes the table from the gap
    // between them.
    if (h.dataOffset < h.paletteOffset)
        fail("pixel data offset " + std::to_string(h.dataOffset) + " lies inside the headers");
    if (h.dataOffset > in.size())
        fail("pixel data offset " + std::to_string(h.dataOffset) + " lies beyond the end of the file ("
             + std::to_string(in.size()) + " bytes)");
    return h;
}

QList<QRgb> readPalette(const Bytes& in, const Header& h)
{
    // The depth is at most 8 here, so range is at most 256 indices.
    const std::uint32_t range = 1u << h.bitsPerPixel;
    std::uint32_t count = h.coloursUsed != 0 && h.coloursUsed < range ? h.coloursUsed : range;
    // Some writers store fewer entries than the index range and start the pixels right after
    // them; the pixel offset bounds the table.
    const std::size_t room = (h.dataOffset - h.paletteOffset) / h.paletteEntrySize;
    // For an 8-bit file with a 40-byte header the table starts at 54; pixels at 1078 leave room
    // for (1078 - 54) / 4 = 256 entries, pixels at 118 leave room for only 16.
    if (count > room)
        count = static_cast<std::uint32_t>(room);
    if (count == 0)
        fail("the colour table is missing");
    in.need(h.paletteOffset, count * h.paletteEntrySize, "colour table");

    // The table always holds range entries so that every index the pixels can hold maps to a
    // colour; entries the file leaves out stay black. Stored entries read blue first.
    QList<QRgb> table(range, qRgb(0, 0, 0));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = in.at(h.paletteOffset + i * h.paletteEntrySize);
        table[i] = qRgb(e[2], e[1], e[0]);
    }
    return table;
}

QImage makeImage(const Header& h, QImage::Format format)
{
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), format);
    if (image.isNull()) {
        fail("an image of " + std::to_string(h.width) + " x " + std::to_string(h.height)
             + " pixels does not fit in memory");
    }
    // The file's bit depth travels with the image as text under kBmpBitsPerPixelKey.
    image.setText(kBmpBitsPerPixelKey, QString::number(h.bitsPerPixel));
    return image;
}

int imageRow(const Header& h, std::int64_t fileRow)
{
    // Bottom-up files store the last image row first: with a height of 4, file row 0 lands on
    // image row 3.
    return static_cast<int>(h.topDown ? fileRow : h.height - 1 - fileRow);
}

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    // shift brings the mask's lowest set bit down to bit 0 and max is the mask shifted down;
    // value() scales with rounding, so a 5-bit field of 16 gives (16 * 255 + 15) / 31 = 132.
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    int value(std::uint32_t pixel, int absent) const
    {
        // A channel with no mask gives the caller's default: 0 for colours, 255 for alpha, so
        // pixels without an alpha mask come out opaque.
        if (mask == 0)
            return absent;
        return static_cast<int>((static_cast<std::uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

QImage decodeUncompressed(const Bytes& in, const Header& h, const QList<QRgb>& palette)
{
    const int bpp = h.bitsPerPixel;
    // For a width of 5 at 24 bits, a row holds (120 + 7) / 8 = 15 bytes of pixels and rows start
    // (120 + 31) / 32 * 4 = 16 bytes apart.
    const std::int64_t rowBytes = (h.width * bpp + 7) / 8;
    const std::int64_t stride = (h.width * bpp + 31) / 32 * 4;
    // The last row's padding is often left out; the pixels themselves must be present.
    in.need(h.dataOffset, static_cast<std::size_t>(stride * (h.height - 1) + rowBytes), "pixel data");
    auto fileRow = [&](std::int64_t r) { return in.at(h.dataOffset + static_cast<std::size_t>(r * stride)); };
    const int width = static_cast<int>(h.width);

    QImage::Format format = QImage::Format_Invalid;
    // How a file row is moved into the image row; Bytes serves every layout whose file bytes
    // already match Qt's.
    enum class Copy { Bytes, Nibbles, Swap24, Rgb555, Opaque32, Masked } copy = Copy::Bytes;
    switch (bpp) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 4:
        format = QImage::Format_Indexed8;
        copy = Copy::Nibbles;
        break;
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 24:
        format = QImage::Format_RGB888;
        copy = Copy::Swap24;
        break;
    case 16:
        // 5-5-5 goes to Qt's RGB555, 5-6-5 to RGB16 as a plain byte copy, and any other mask set
        // is unpacked per pixel into 32-bit pixels.
        if (h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F && h.masks[3] == 0) {
            format = QImage::Format_RGB555;
            copy = Copy::Rgb555;
        } else if (h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F && h.masks[3] == 0) {
            format = QImage::Format_RGB16;
        } else {
            format = h.masks[3] ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            copy = Copy::Masked;
        }
        break;
    case 32:
        // With the default masks and an alpha mask of 0xFF000000, the stored little-endian bytes
        // are ARGB32 already; without alpha the reserved byte has to be replaced.
        if (h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 && h.masks[2] == 0x000000FF
            && (h.masks[3] == 0 || h.masks[3] == 0xFF000000)) {
            format = h.masks[3] ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            copy = h.masks[3] ? Copy::Bytes : Copy::Opaque32;
        } else {
            format = h.masks[3] ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            copy = Copy::Masked;
        }
        break;
    }

    QImage image = makeImage(h, format);
    // Only the indexed formats, 1-bit mono and 8-bit indexed, use a colour table; 1-bit rows are
    // copied as they stand because both pack the leftmost pixel into the top bit.
    if (bpp <= 8)
        image.setColorTable(palette);
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);

    for (std::int64_t r = 0; r < h.height; ++r) {
        const std::uint8_t* src = fileRow(r);
        std::uint8_t* dst = image.scanLine(imageRow(h, r));
        switch (copy) {
        case Copy::Bytes:
            std::memcpy(dst, src, static_cast<std::size_t>(rowBytes));
            break;
        case Copy::Nibbles:
            for (int x = 0; x < width; ++x)
                dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
            break;
        case Copy::Swap24:
            for (int x = 0; x < width; ++x) {
                // The file stores blue, green, red; RGB888 wants red first.
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
            break;
        case Copy::Rgb555:
            // The unused top bit must be zero in Qt's RGB555.
            for (int x = 0; x < width; ++x) {
                dst[2 * x] = src[2 * x];
                dst[2 * x + 1] = src[2 * x + 1] & 0x7F;
            }
            break;
        case Copy::Opaque32:
            // The fourth byte is reserved in the file; Qt's RGB32 wants it 0xFF.
            for (int x = 0; x < width; ++x) {
                dst[4 * x] = src[4 * x];
                dst[4 * x + 1] = src[4 * x + 1];
                dst[4 * x + 2] = src[4 * x + 2];
                dst[4 * x + 3] = 0xFF;
            }
            break;
        case Copy::Masked: {
            auto* line = reinterpret_cast<QRgb*>(dst);
            for (int x = 0; x < width; ++x) {
                std::uint32_t v;
                if (bpp == 16)
                    v = static_cast<std::uint32_t>(src[2 * x] | src[2 * x + 1] << 8);
                else
                    v = static_cast<std::uint32_t>(src[4 * x]) | static_cast<std::uint32_t>(src[4 * x + 1]) << 8
                        | static_cast<std::uint32_t>(src[4 * x + 2]) << 16
                        | static_cast<std::uint32_t>(src[4 * x + 3]) << 24;
                line[x] = qRgba(red.value(v, 0), green.value(v, 0), blue.value(v, 0), alpha.value(v, 255));
            }
            break;
        }
        }
    }
    return image;
}

// RLE8 and RLE4: pairs (count, value) draw runs; a zero count starts an escape: 0 end of line,
// 1 end of bitmap, 2 move by (dx, dy), n >= 3 an absolute run of n indices padded to 16 bits.
// Pixels the data do not draw keep index 0; pixels outside the image are dropped.
QImage decodeRunLength(const Bytes& in, const Header& h, const QList<QRgb>& palette)
{
    // Decodes RLE8 and RLE4 into an 8-bit indexed image, so RLE4 indices are unpacked to one per
    // byte.
    const bool four = h.compression == kRle4;
    // Two bytes draw at most 255 pixels; a file that leaves most of a large picture undrawn
    // (through deltas or an early end of bitmap) is refused before the picture is allocated.
    const std::uint64_t dataBytes = in.size() > h.dataOffset ? in.size() - h.dataOffset : 0;
    // With 1000 bytes of data the largest count they could draw is (500 + 1) * 255 = 127755
    // pixels.
    checkImageFillable(four ? "RLE4 BMP" : "RLE8 BMP", h.width, h.height, dataBytes, (dataBytes / 2 + 1) * 255);
    QImage image = makeImage(h, QImage::Format_Indexed8);
    image.setColorTable(palette);
    // Filling with index 0 gives the pixels the data never draw their documented colour.
    image.fill(0);

    std::size_t end = in.size();
    // A nonzero imageSize that fits the data shortens the stream; readHeader has made dataOffset
    // <= in.size(), so the subtraction cannot wrap.
    if (h.imageSize != 0 && h.imageSize <= in.size() - h.dataOffset)
        end = h.dataOffset + h.imageSize;
    std::size_t pos = h.dataOffset;
    const std::int64_t width = h.width;
    const std::int64_t height = h.height;
    std::int64_t x = 0;
    std::int64_t row = 0;
    // Pixels outside the image are dropped, but x still advances so the following pixels keep
    // their places.
    auto put = [&](std::uint8_t index) {
        if (x < width && row < height)
            image.scanLine(imageRow(h, row))[x] = index;
        ++x;
    };
    auto truncated = [&]() { fail("run-length pixel data end before the end-of-bitmap marker"); };

    while (row < height) {
        // pos never passes end, because each step first checks the bytes it takes, so end - pos
        // cannot wrap.
        if (end - pos < 2)
            truncated();
        const std::uint8_t count = in.at(pos)[0];
        const std::uint8_t value = in.at(pos)[1];
        pos += 2;
        if (count > 0) {
            // A run stops at the right edge instead of wrapping onto the next row; its remaining
            // count is discarded.
            for (int i = 0; i < count && x < width; ++i)
                put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            ++row;
            break;
        case 1:
            return image;
        case 2:
            if (end - pos < 2)
                truncated();
            x += in.at(pos)[0];
            // A delta may move past the last row, which ends the loop, or past the right edge,
            // which drops that row's later pixels.
            row += in.at(pos)[1];
            pos += 2;
            break;
        default: {
            // The literal indices take value bytes in RLE8 and half as many, rounded up, in RLE4,
            // padded to an even count: 3 RLE4 indices take 2 bytes, 3 RLE8 indices take 3 padded
            // to 4.
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t(1);
            if (end - pos < bytes)
                truncated();
            const std::uint8_t* src = in.at(pos);
            for (int i = 0; i < value && x < width; ++i)
                put(four ? ((i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4)) : src[i]);
            // The padding byte may be missing at the very end of the data, so pos is clamped to
            // end.
            pos += std::min(padded, end - pos);
            break;
        }
        }
    }
    // Running out of rows before the end-of-bitmap marker is accepted, and the image is returned
    // as drawn.
    return image;
}

} // namespace

QImage decodeBmp(std::span<const std::uint8_t> bytes)
{
    const Bytes in(bytes);
    const Header h = readHeader(in);
    QList<QRgb> palette;
    // Deeper images take no colour table, and the table is read before either decoder because both
    // use it.
    if (h.bitsPerPixel <= 8)
        palette = readPalette(in, h);
    if (h.compression == kRle8 || h.compression == kRle4)
        return decodeRunLength(in, h, palette);
    return decodeUncompressed(in, h, palette);
}

} // namespace dodari
