#include "archive/image/jpeg_decoder.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/image/image_limits.h"
#include "archive/image/jpeg_error.h"

namespace dodari {
namespace {

// libjpeg's own working memory, beside the bitmap (whose size image_limits.h bounds).
constexpr long kMaxJpegWorkingMemory = 1L << 30;

// The two functions below hold the setjmp points: a libjpeg error jumps back into them, so they
// use plain data only (see jpeg_error.h).

bool startDecompress(jpeg_decompress_struct* cinfo, JpegErrorManager* errors, const std::uint8_t* data,
                     unsigned long size)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo->out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo->out_color_space = JCS_CMYK;
        break;
    default:
        cinfo->out_color_space = JCS_RGB;
        break;
    }
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// Reads every scan line into `rows` (one row every `rowStride` bytes) and expands grayscale or CMYK
// samples to RGB in place, so each row starts with width x 3 bytes red, green, blue.
bool readScanlines(jpeg_decompress_struct* cinfo, JpegErrorManager* errors, std::uint8_t* rows,
                   std::ptrdiff_t rowStride)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_start_decompress(cinfo);
    const int components = cinfo->output_components;
    const JDIMENSION width = cinfo->output_width;
    while (cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(cinfo->output_scanline) * rowStride;
        JSAMPROW target = row;
        jpeg_read_scanlines(cinfo, &target, 1);
        // The samples sit at the start of the 3-byte-per-pixel row; expanding from the right end
        // never overwrites a sample not yet read.
        if (components == 1) {
            for (JDIMENSION x = width; x-- > 0;) {
                const std::uint8_t v = row[x];
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        } else if (components == 4) {
            const bool inverted = cinfo->saw_Adobe_marker; // Adobe writers store inverted CMYK
            for (JDIMENSION x = 0; x < width; ++x) {
                unsigned c = row[4 * x], m = row[4 * x + 1], y = row[4 * x + 2], k = row[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                row[3 * x] = static_cast<std::uint8_t>(c * k / 255);
                row[3 * x + 1] = static_cast<std::uint8_t>(m * k / 255);
                row[3 * x + 2] = static_cast<std::uint8_t>(y * k / 255);
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Owns the decompression object so that every exit path releases it.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    Decompressor()
    {
        cinfo.err = useJpegErrorManager(errors, true);
        jpeg_create_decompress(&cinfo);
        // Progressive images keep every coefficient of the picture in memory; a hostile header
        // must not make libjpeg ask for more than this (it then fails with an error instead).
        cinfo.mem->max_memory_to_use = kMaxJpegWorkingMemory;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    [[noreturn]] void fail() const
    {
        throw std::runtime_error(std::string("JPEG image cannot be decoded: ") + errors.message);
    }
};

} // namespace

QImage decodeJpeg(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        throw std::runtime_error("JPEG image cannot be decoded: the data are empty");

    Decompressor d;
    if (!startDecompress(&d.cinfo, &d.errors, bytes.data(), static_cast<unsigned long>(bytes.size())))
        d.fail();

    const std::int64_t width = d.cinfo.output_width;
    const std::int64_t height = d.cinfo.output_height;
    checkImageSize("JPEG", width, height);
    // CMYK rows need 4 bytes per pixel while they are read; the image rows hold 3.
    if (d.cinfo.out_color_space == JCS_CMYK && d.cinfo.output_components != 4)
        throw std::runtime_error("JPEG image cannot be decoded: unexpected CMYK layout");

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (image.isNull()) {
        throw std::runtime_error("JPEG image of " + std::to_string(width) + " x " + std::to_string(height)
                                 + " pixels does not fit in memory");
    }
    if (d.cinfo.output_components == 4) {
        // Read into a wider scratch buffer, then keep the 3 converted bytes of each pixel.
        const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(width) * 4;
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(stride * height));
        if (!readScanlines(&d.cinfo, &d.errors, scratch.data(), stride))
            d.fail();
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), scratch.data() + y * stride, static_cast<std::size_t>(width) * 3);
    } else {
        if (!readScanlines(&d.cinfo, &d.errors, image.bits(), image.bytesPerLine()))
            d.fail();
    }
    return image;
}

} // namespace dodari
