/*
 * Builds the fixtures the rendering tests share. TextureGame writes six small pictures, one of
 * them unreadable, into a pak archive in a temporary folder and loads that archive into a
 * catalogue. Vertex, Face, AddSquare and LoadModel assemble an FTL model in memory and load it
 * into a T3DObject through the file writer. The picture checks compare colours channel by channel
 * and save the picture under the running test's name whenever a check fails.
 */
#include "gl_test_support.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "archive/pak_table_writer.h"
#include "fixtures/bmp_writer.h"
#include "fixtures/jpeg_writer.h"
#include "fixtures/tga_writer.h"
#include "render3d/ftl_writer.h"

namespace dodari::test {

namespace {

QImage solid(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

PakInputEntry pakEntry(const std::string& path, std::vector<std::uint8_t> bytes)
{
    PakInputEntry e;
    e.path = path;
    // The bytes move into the closure, and each read returns a copy of them.
    e.read = [bytes = std::move(bytes)] { return bytes; };
    return e;
}

std::string testName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, so a fixed name is used.
    if (info == nullptr)
        return "picture";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Slashes in parameterised test names would otherwise turn into folders in the saved file's
    // path.
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

} // namespace

TextureGame::TextureGame()
{
    // The temporary folder must exist before any file is written into it.
    if (!dir_.isValid())
        throw std::runtime_error("no scratch folder for the texture game");
    QImage quad(8, 8, QImage::Format_RGB888);
    // Quarters: top-left red, top-right green, bottom-left blue, bottom-right black.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            quad.setPixel(x, y, y < 4 ? (x < 4 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                      : (x < 4 ? qRgb(0, 0, 255) : qRgb(0, 0, 0)));
    QImage packed(2, 2, QImage::Format_RGB888);
    for (int i = 0; i < 4; ++i)
        packed.setPixel(i % 2, i / 2, kPackedColours[i]);
    QImage border = solid(4, 4, qRgb(255, 255, 255), QImage::Format_ARGB32);
    // Only the top row and the left column turn black; the rest stays white.
    for (int i = 0; i < 4; ++i) {
        border.setPixel(i, 0, qRgb(0, 0, 0));
        border.setPixel(0, i, qRgb(0, 0, 0));
    }
    // Begins like a BMP file but holds no picture data.
    const std::string broken = "BM this is not a picture";

    std::vector<PakInputEntry> entries;
    entries.push_back(pakEntry(kQuadTexture, fixtures::writeBmp(quad)));
    entries.push_back(pakEntry(kGreyTexture, fixtures::writeTga(solid(4, 4, qRgb(64, 64, 64), QImage::Format_ARGB32), 24, false, "")));
    entries.push_back(pakEntry(kLightTexture, fixtures::writeJpeg(solid(8, 8, qRgb(200, 200, 200)), 95)));
    entries.push_back(pakEntry(kPackedTexture, fixtures::writeBmp(packed)));
    entries.push_back(pakEntry(kBorderTexture, fixtures::writeTga(border, 32, true, "")));
    entries.push_back(pakEntry(kBrokenTexture, std::vector<std::uint8_t>(broken.begin(), broken.end())));
    const std::string gameDir = dir_.path().toStdString() + "/";
    writePakArchive(gameDir + "textures.pak", entries);
    // Any catalogue failure aborts construction with the first message, so no test runs against a
    // half-loaded archive.
    const auto failures = catalogue.LoadCatalogue(gameDir, {}, nullptr);
    if (!failures.empty())
        throw std::runtime_error("texture archive not loaded: " + failures.front().message);
}

TFtlVertex Vertex(float x, float y, float z, TVector3 normal)
{
    TFtlVertex v;
    v.position = {x, y, z};
    v.normal = normal;
    return v;
}

TFtlFace Face(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t texture, float t,
              std::array<float, 3> u, std::array<float, 3> v)
{
    TFtlFace f;
    f.vid = {a, b, c};
    f.texid = texture;
    f.transval = t;
    f.u = u;
    f.v = v;
    return f;
}

TFtlTextureName TextureName(const std::string& path)
{
    TFtlTextureName n;
    n.SetText(path);
    return n;
}

void AddSquare(TFtlModel& model, float x0, float y0, float x1, float y1, float z, std::int16_t texture, float t)
{
    // Indices continue from the vertices already in the model; the 16-bit index type keeps a model
    // below 65536 vertices.
    const auto base = static_cast<std::uint16_t>(model.vertices.size());
    // View units are scaled to file units, e.g. x0 = -0.5 becomes -64.
    const float s = 128.0f;
    model.vertices.push_back(Vertex(x0 * s, y0 * s, z * s));
    model.vertices.push_back(Vertex(x1 * s, y0 * s, z * s));
    model.vertices.push_back(Vertex(x1 * s, y1 * s, z * s));
    model.vertices.push_back(Vertex(x0 * s, y1 * s, z * s));
    // Corners (x0,y0), (x1,y0), (x1,y1): u follows x and v follows y, so v = 0 lies along the y0
    // edge.
    model.faces.push_back(Face(base, base + 1, base + 2, texture, t, {0, 1, 1}, {0, 0, 1}));
    // Corners (x0,y0), (x1,y1), (x0,y1), sharing the diagonal from (x0,y0) to (x1,y1) with the
    // first triangle.
    model.faces.push_back(Face(base, base + 2, base + 3, texture, t, {0, 1, 0}, {0, 1, 1}));
}

void LoadModel(T3DObject& object, const TFtlModel& model)
{
    // The model is written with WriteFtl and read back with LoadFromStream, so the object gets its
    // data the way a loaded file would give it.
    const std::vector<std::uint8_t> bytes = WriteFtl(model);
    object.LoadFromStream(bytes, "GRAPH\\obj3d\\interactive\\test\\test.ftl");
    object.Prepare();
}

void KeepPicture(const QImage& image, const std::string& label)
{
    // A label, when given, follows the test name after a dot, e.g.
    // ObjectRender.PointsAreBlack.mode3.
    const std::string file = SavePicture(image, testName() + (label.empty() ? "" : "." + label));
    if (!file.empty())
        std::cerr << "picture kept: " << file << "\n";
}

::testing::AssertionResult PixelNear(const QImage& image, QPoint at, QRgb expected, int tolerance,
                                     const std::string& label)
{
    // The bounds check comes first because QImage::pixel outside the picture gives no usable
    // colour.
    if (!image.rect().contains(at)) {
        KeepPicture(image, label);
        return ::testing::AssertionFailure() << "point (" << at.x() << ", " << at.y() << ") outside the picture";
    }
    const QRgb got = image.pixel(at);
    if (ColoursNear(got, expected, tolerance))
        return ::testing::AssertionSuccess();
    KeepPicture(image, label);
    return ::testing::AssertionFailure()
           << label << " pixel (" << at.x() << ", " << at.y() << ") is (" << qRed(got) << ", " << qGreen(got)
           << ", " << qBlue(got) << "), expected (" << qRed(expected) << ", " << qGreen(expected) << ", "
           << qBlue(expected) << ") within " << tolerance;
}

int CountDifferent(const QImage& a, const QImage& b, int tolerance)
{
    int n = 0;
    // Walks a's size, so b must be at least as large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += !ColoursNear(a.pixel(x, y), b.pixel(x, y), tolerance);
    return n;
}

int CountDifferent(const QImage& image, QRgb colour, int tolerance)
{
    // The complement of CountNear: every pixel is either near the colour or different from it.
    return image.width() * image.height() - CountNear(image, colour, tolerance);
}

int CountNear(const QImage& image, QRgb colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Reading each scanline as QRgb needs a 32-bit format such as the ARGB32 pictures grab
        // returns; copies of those keep the format.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            n += ColoursNear(line[x], colour, tolerance);
        }
    }
    return n;
}

} // namespace dodari::test
