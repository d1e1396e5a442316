#pragma once
// Fixtures shared by the rendering tests: models built in code, a scratch game directory with a
// texture archive loaded into a real catalogue, and picture checks that keep failing pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/catalogue.h"
#include "gl_harness.h"
#include "render3d/ftl_format.h"
#include "render3d/t3d_object.h"
#include "render3d/tex_provider.h"

namespace dodari::test {

// Texture paths of the scratch game (see TextureGame).
inline const std::string kQuadTexture = "GRAPH\\obj3d\\textures\\quad.bmp";     // 8x8: red, green / blue, black quarters
inline const std::string kGreyTexture = "GRAPH\\obj3d\\textures\\grey.tga";     // 4x4 (64, 64, 64)
inline const std::string kLightTexture = "GRAPH\\obj3d\\textures\\light.jpg";   // 8x8 (200, 200, 200)
inline const std::string kPackedTexture = "GRAPH\\obj3d\\textures\\packed.bmp"; // 2x2, four colours, no black
inline const std::string kBorderTexture = "GRAPH\\obj3d\\textures\\border.tga"; // 4x4 white, black border
inline const std::string kBrokenTexture = "GRAPH\\obj3d\\textures\\broken.bmp"; // not a picture

// The four colours of packed.bmp, row by row.
inline const QRgb kPackedColours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

// A game directory holding one archive with the textures above, and its catalogue.
class TextureGame {
public:
    TextureGame();
    Catalogue catalogue;

private:
    QTemporaryDir dir_;
};

// Model building, in file units (128 = 1 view unit).
TFtlVertex Vertex(float x, float y, float z, TVector3 normal = {0.0f, 0.0f, -1.0f});
TFtlFace Face(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t texture, float t = 0.0f,
              std::array<float, 3> u = {0, 1, 0}, std::array<float, 3> v = {0, 0, 1});
TFtlTextureName TextureName(const std::string& path);
// A square in the plane z (view units) from (x0, y0) to (x1, y1) as two faces (texture
// coordinates 0..1 over the square, v = 0 at y0), appended to the model.
void AddSquare(TFtlModel& model, float x0, float y0, float x1, float y1, float z, std::int16_t texture,
               float t = 0.0f);
void LoadModel(T3DObject& object, const TFtlModel& model);

// Picture checks: on failure the picture is kept under $DODARI_TEST_OUTPUT with the test's name.
::testing::AssertionResult PixelNear(const QImage& image, QPoint at, QRgb expected, int tolerance,
                                     const std::string& label = {});
// Whether red, green and blue each differ by at most `tolerance`.
inline bool ColoursNear(QRgb a, QRgb b, int tolerance)
{
    const auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(qRed(a), qRed(b)) && close(qGreen(a), qGreen(b)) && close(qBlue(a), qBlue(b));
}
// Pixels whose colour differs from `colour` by more than `tolerance` in any channel.
int CountDifferent(const QImage& image, QRgb colour, int tolerance);
// Pixels where two pictures of the same size differ by more than `tolerance` in any channel.
int CountDifferent(const QImage& a, const QImage& b, int tolerance);
// Pixels within `tolerance` of `colour`.
int CountNear(const QImage& image, QRgb colour, int tolerance);
void KeepPicture(const QImage& image, const std::string& label = {});

} // namespace dodari::test
