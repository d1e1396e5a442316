/*
 * Tests that TTexProvider turns catalogue image entries into OpenGL textures and caches them under
 * a key built from the path. Before each test the fixture makes a 64x64 GL harness current,
 * creates a provider and points it at the test game's catalogue. TearDown destroys the provider,
 * which ends its registration as the current texture source. The tests cover key derivation,
 * keying on pure black, cache and decode counts, misses that stay silent, decode failures that are
 * reported, and ReleaseAll. They also check the GL state the provider leaves: alpha bits, unpack
 * alignment and the recorded texture binding.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "gl_test_support.h"
#include "render3d/bound_texture.h"
#include "render3d/tex_provider.h"
#include "render3d/texture_source.h"

namespace dodari {
namespace {

using namespace dodari::test;

class TexProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty error string means the harness came up; the assertion stops the test before any
        // GL call if it did not.
        ASSERT_EQ(gl.error(), "");
        gl.makeCurrent();
        provider = std::make_unique<TTexProvider>();
        // Without a catalogue every lookup yields 0, as the noCatalogue case below shows.
        provider->SetCatalogue(&game.catalogue);
    }
    void TearDown() override { provider.reset(); }

    // Binds the texture and reports it through NoteBoundTexture so the tracked binding stays in
    // step with the raw GL call. Returns the alpha size of level 0, or -1 if the query writes
    // nothing.
    GLint boundAlphaBits(std::uint32_t texture)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        NoteBoundTexture(texture);
        GLint bits = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &bits);
        return bits;
    }

    GlHarness gl{64, 64};
    TextureGame game;
    std::unique_ptr<TTexProvider> provider;
};

// The whole path is upper-cased and only the last component loses its extension. So "a\\b.c.tga"
// gives "A\\B.C", the dot in the folder "v1.2" survives, and a leading blank is kept.
TEST(TextureKey, UpperCasedWithoutTheLastComponentsExtension)
{
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"Graph\\Obj3D\\Textures\\Wall.bmp", "GRAPH\\OBJ3D\\TEXTURES\\WALL"},
        {"GRAPH\\OBJ3D\\TEXTURES\\WALL.JPG", "GRAPH\\OBJ3D\\TEXTURES\\WALL"},
        {"graph\\v1.2\\stone", "GRAPH\\V1.2\\STONE"},
        {"a\\b.c.tga", "A\\B.C"},
        {" wall.bmp", " WALL"},
        {"noextension", "NOEXTENSION"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTexProvider::TextureKey(c.path), c.key) << c.path;
}

// For a 3x2 image, rgb holds 3 bytes per pixel (18) and rgba holds 4 (24). Byte 9 is the first
// byte of row 1, because rows are 9 bytes with no padding to 12. Byte 7 is pixel 1's alpha, which
// is opaque.
TEST(TextureImage, PureBlackKeysTheTextureAndRowsArePacked)
{
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(qRgb(10, 20, 30));
    TTextureImage plain = TTexProvider::PrepareTextureImage(image);
    EXPECT_FALSE(plain.keyed);
    ASSERT_EQ(plain.rgb.size(), 18u); // 3 * 3 bytes per row, no padding
    ASSERT_EQ(plain.rgba.size(), 24u);
    EXPECT_EQ(plain.rgb[9], 10);
    EXPECT_EQ(plain.rgba[7], 255);

    image.setPixel(2, 1, qRgb(0, 0, 0));
    // Only exact (0,0,0) keys; (0,0,1) stays opaque, as rgba[3] checks.
    image.setPixel(0, 0, qRgb(0, 0, 1)); // nearly black is a colour
    TTextureImage keyed = TTexProvider::PrepareTextureImage(image);
    EXPECT_TRUE(keyed.keyed);
    EXPECT_EQ(keyed.rgba[3], 255);
    // Pixel (2,1) is pixel 5, so its alpha is byte 5*4+3 = 23, the last byte.
    EXPECT_EQ(keyed.rgba[(1 * 3 + 2) * 4 + 3], 0);
    // A source alpha channel plays no part: only the colour decides.
    QImage transparent(1, 1, QImage::Format_ARGB32);
    transparent.setPixel(0, 0, qRgba(50, 60, 70, 0));
    TTextureImage t = TTexProvider::PrepareTextureImage(transparent);
    EXPECT_FALSE(t.keyed);
    EXPECT_EQ(t.rgba, (std::vector<std::uint8_t>{50, 60, 70, 255}));
}

TEST_F(TexProvider, RegistersAsTheTextureSourceWhileItLives)
{
    EXPECT_EQ(CurrentTextureSource(), provider.get());
    // TextureForPath goes through whichever source is registered, so a non-zero result shows
    // lookups reach this provider.
    EXPECT_NE(TextureForPath(kGreyTexture), 0u);
    provider.reset();
    EXPECT_EQ(CurrentTextureSource(), nullptr);
}

// Both paths reduce to the key GRAPH\\OBJ3D\\TEXTURES\\QUAD, so the second call is a cache hit and
// only one decode happens.
TEST_F(TexProvider, CaseAndExtensionShareOneDecodedTexture)
{
    const std::uint32_t a = provider->GetTexture("Graph\\Obj3D\\Textures\\Quad.bmp");
    const std::uint32_t b = provider->GetTexture("GRAPH\\OBJ3D\\TEXTURES\\QUAD.JPG");
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(provider->DecodeCount(), 1u);
    EXPECT_EQ(provider->CachedCount(), 1u);
    EXPECT_TRUE(glIsTexture(a));
}

TEST_F(TexProvider, EveryImageKindBecomesATexture)
{
    for (const std::string& path : {kQuadTexture, kGreyTexture, kLightTexture, kPackedTexture, kBorderTexture})
        EXPECT_NE(provider->GetTexture(path), 0u) << path;
    EXPECT_EQ(provider->CachedCount(), 5u);
    EXPECT_TRUE(provider->Problems().empty());
}

// Empty, all-blank, absent, and blank-prefixed paths all return 0 without caching, decoding or
// reporting. A leading blank is part of the key, so it names a different entry.
TEST_F(TexProvider, MissingTexturesAreSilentAndNotCached)
{
    for (const std::string& path : {std::string(), std::string("   "), std::string("GRAPH\\obj3d\\textures\\none.bmp"),
                                    " " + kGreyTexture})
        EXPECT_EQ(provider->GetTexture(path), 0u) << "'" << path << "'";
    EXPECT_EQ(provider->CachedCount(), 0u);
    EXPECT_EQ(provider->DecodeCount(), 0u);
    EXPECT_TRUE(provider->Problems().empty());

    TTexProvider noCatalogue;
    EXPECT_EQ(noCatalogue.GetTexture(kGreyTexture), 0u);
}

// A failed decode is reported once and remembered, so repeated requests skip decoding and
// DecodeCount stays at 1. ReleaseAll forgets both the failure and the report, so the next request
// decodes again and the count reaches 2.
TEST_F(TexProvider, AnUndecodableEntryIsReportedOnceAndTriedAgainAfterRelease)
{
    EXPECT_EQ(provider->GetTexture(kBrokenTexture), 0u);
    ASSERT_EQ(provider->Problems().size(), 1u);
    EXPECT_NE(provider->Problems()[0].find("GRAPH\\obj3d\\textures\\broken.bmp"), std::string::npos)
        << provider->Problems()[0];
    EXPECT_EQ(provider->CachedCount(), 0u);
    // Drawing asks for the texture every frame: the entry is not decoded again each time.
    EXPECT_EQ(provider->GetTexture(kBrokenTexture), 0u);
    EXPECT_EQ(provider->DecodeCount(), 1u);
    EXPECT_EQ(provider->Problems().size(), 1u);

    provider->ReleaseAll();
    EXPECT_TRUE(provider->Problems().empty());
    EXPECT_EQ(provider->GetTexture(kBrokenTexture), 0u);
    EXPECT_EQ(provider->DecodeCount(), 2u);
}

// A keyed image is uploaded with an alpha channel; an unkeyed one is uploaded with none, so its
// alpha size is 0.
TEST_F(TexProvider, KeyedTexturesCarryAlphaOthersDoNot)
{
    const std::uint32_t border = provider->GetTexture(kBorderTexture);
    const std::uint32_t grey = provider->GetTexture(kGreyTexture);
    ASSERT_NE(border, 0u);
    ASSERT_NE(grey, 0u);
    EXPECT_GT(boundAlphaBits(border), 0);
    EXPECT_EQ(boundAlphaBits(grey), 0);
}

// A 2x2 RGB row is 6 bytes, which is not a multiple of the default alignment of 4. Correct texels
// read back together with an unpack alignment of 4 afterwards show that the upload read the rows
// tightly and restored the setting.
TEST_F(TexProvider, RgbRowsAreReadTightlyPacked)
{
    const std::uint32_t texture = provider->GetTexture(kPackedTexture);
    ASSERT_NE(texture, 0u);
    glBindTexture(GL_TEXTURE_2D, texture);
    NoteBoundTexture(texture);
    // The buffer is pre-filled with 0xEE so that any byte the readback fails to write shows up as
    // a mismatch.
    std::vector<std::uint8_t> texels(2 * 2 * 3, 0xEE);
    // The readback needs pack alignment 1 for the same 6-byte rows; it is set back to 4 so it does
    // not leak into later tests.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texels[i * 3 + 0], qRed(kPackedColours[i])) << "texel " << i;
        EXPECT_EQ(texels[i * 3 + 1], qGreen(kPackedColours[i])) << "texel " << i;
        EXPECT_EQ(texels[i * 3 + 2], qBlue(kPackedColours[i])) << "texel " << i;
    }
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "the upload leaves the unpack alignment as it found it";
}

// ReleaseAll deletes the GL names and resets the recorded binding to NoBoundTexture. A reused name
// then cannot be skipped by BindTextureOnce as if it were already bound.
TEST_F(TexProvider, ReleaseAllDeletesForgetsTheBindingAndDecodesAgain)
{
    const std::uint32_t first = provider->GetTexture(kQuadTexture);
    ASSERT_NE(first, 0u);
    BindTextureOnce(first);
    EXPECT_EQ(LastBoundTexture(), first);

    provider->ReleaseAll();
    EXPECT_EQ(provider->CachedCount(), 0u);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_EQ(LastBoundTexture(), NoBoundTexture);

    const std::uint32_t again = provider->GetTexture(kQuadTexture);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(provider->DecodeCount(), 2u);
}

// Creating a texture binds it, and the provider records that binding. Otherwise
// BindTextureOnce(grey) would treat grey as still bound and skip the real bind.
TEST_F(TexProvider, CreatingATextureRecordsTheBindingItMade)
{
    const std::uint32_t grey = provider->GetTexture(kGreyTexture);
    BindTextureOnce(grey);
    const std::uint32_t light = provider->GetTexture(kLightTexture);
    ASSERT_NE(light, 0u);
    EXPECT_EQ(LastBoundTexture(), light);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<std::uint32_t>(bound), light);
    // So binding the grey texture again really binds it.
    BindTextureOnce(grey);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<std::uint32_t>(bound), grey);
}

} // namespace
} // namespace dodari
