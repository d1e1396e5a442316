/*
 * Maps texture paths to cached OpenGL texture names. GetTexture normalizes the path into a key,
 * answers from the cache, or else finds the catalogue entry, decodes it, and uploads it with
 * CreateTexture. Entries that fail are recorded in failed_ and problems_ so they are not retried
 * until ReleaseAll. CreateTexture first converts the picture with PrepareTextureImage, which
 * treats pure black as transparent, then builds mip-maps while temporarily changing the unpack
 * alignment. The constructor installs the provider as the global texture source, and the
 * destructor removes it only if it is still the current one.
 */
#include "render3d/tex_provider.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>
#include <exception>

#include "archive/catalogue.h"
#include "archive/image_entries.h"
#include "render3d/bound_texture.h"
#include "render3d/file_name_text.h"
#include "render3d/text_util.h"

namespace dodari {

namespace {

// Only space, tab, CR and LF count as blank characters.
bool isBlank(const std::string& s)
{
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}


} // namespace

QImage TTexProvider::DecodeTextureEntry(const Catalogue& catalogue, const TreeNode* node)
{
    // The extension is compared upper-cased, so ".jpg" also goes to the JPEG decoder. Any other
    // extension, or none, goes to the BMP decoder.
    const std::string ext = UpperFileExt(node->text);
    if (ext == ".JPG")
        return LoadJpegEntry(catalogue, node);
    if (ext == ".TGA")
        return LoadTgaEntry(catalogue, node);
    return LoadBmpEntry(catalogue, node);
}

TTexProvider::TTexProvider() { SetTextureSource(this); }

TTexProvider::~TTexProvider()
{
    // Without a current context the names cannot be deleted; they go with their context.
    if (QOpenGLContext::currentContext())
        ReleaseAll();
    // Checking first means that a provider registered later is not unregistered by this one.
    if (CurrentTextureSource() == this)
        SetTextureSource(nullptr);
}

// Example: "tex/Wall.bmp" gives "TEX/WALL". In "dir.v2/file" the dot comes before the last
// separator, so the key is "DIR.V2/FILE". Names that differ only in extension share one cache
// entry.
std::string TTexProvider::TextureKey(const std::string& path)
{
    std::string key = UpperAscii(path);
    const auto dot = key.rfind('.');
    const auto sep = key.find_last_of("\\/");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        key.erase(dot);
    return key;
}

std::uint32_t TTexProvider::GetTexture(const std::string& path)
{
    if (isBlank(path))
        return 0;
    std::string key = TextureKey(path);
    // The cache is consulted before the catalogue, so a texture already loaded is still returned
    // after the catalogue is cleared.
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    if (catalogue_ == nullptr || failed_.count(key))
        return 0;
    // The lookup receives the key, that is, the upper-cased path without its extension.
    TreeNode* node = catalogue_->FindNodeByPath(key);
    if (node == nullptr || !node->isEntry())
        return 0;

    QImage bitmap;
    try {
        // The counter is raised before decoding, so failed decodes are counted too.
        ++decodeCount_;
        bitmap = DecodeTextureEntry(*catalogue_, node);
    } catch (const std::exception& e) {
        problems_.push_back(Catalogue::GetNodePath(node) + ": texture not loaded: " + e.what());
        failed_.insert(std::move(key));
        return 0;
    }
    if (bitmap.isNull()) {
        problems_.push_back(Catalogue::GetNodePath(node) + ": texture not loaded: no picture in the entry");
        failed_.insert(std::move(key));
        return 0;
    }
    std::string problem;
    const std::uint32_t texture = CreateTexture(bitmap, &problem);
    if (texture == 0) {
        problems_.push_back(Catalogue::GetNodePath(node) + ": texture not loaded: " + problem);
        failed_.insert(std::move(key));
        return 0;
    }
    cache_.emplace(std::move(key), texture);
    return texture;
}

void TTexProvider::ReleaseAll()
{
    for (const auto& [key, texture] : cache_) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    cache_.clear();
    failed_.clear();
    problems_.clear();
    ForgetBoundTexture();
}

TTextureImage TTexProvider::PrepareTextureImage(const QImage& bitmap)
{
    TTextureImage out;
    if (bitmap.isNull())
        return out;
    // A plain copy of the colours: whatever alpha the source carried is not used, only pure
    // black marks transparency.
    const QImage copy = bitmap.convertToFormat(QImage::Format_ARGB32);
    out.width = copy.width();
    out.height = copy.height();
    const std::size_t w = static_cast<std::size_t>(out.width);
    const std::size_t h = static_cast<std::size_t>(out.height);
    // Both buffers are filled, although only one of them is uploaded, chosen by keyed.
    out.rgba.resize(w * h * 4);
    out.rgb.resize(w * h * 3);
    std::uint8_t* rgba = out.rgba.data();
    std::uint8_t* rgb = out.rgb.data();
    for (int y = 0; y < out.height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(copy.constScanLine(y));
        for (std::size_t x = 0; x < w; ++x) {
            const QRgb p = line[x];
            const std::uint8_t r = static_cast<std::uint8_t>(qRed(p));
            const std::uint8_t g = static_cast<std::uint8_t>(qGreen(p));
            const std::uint8_t b = static_cast<std::uint8_t>(qBlue(p));
            // Only exact zero in all three channels is keyed. Example: (0, 0, 1) keeps alpha 255.
            const bool black = (r | g | b) == 0;
            // One black pixel anywhere is enough to make the whole image go up as RGBA.
            out.keyed = out.keyed || black;
            *rgba++ = r;
            *rgba++ = g;
            *rgba++ = b;
            *rgba++ = black ? 0 : 255;
            *rgb++ = r;
            *rgb++ = g;
            *rgb++ = b;
        }
    }
    return out;
}

std::uint32_t TTexProvider::CreateTexture(const QImage& bitmap, std::string* problem)
{
    TTextureImage image = PrepareTextureImage(bitmap);
    // A null bitmap comes back from PrepareTextureImage as 0 by 0 and ends here.
    if (image.width <= 0 || image.height <= 0) {
        if (problem)
            *problem = "empty picture";
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        if (problem)
            *problem = "no texture name available";
        return 0;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    NoteBoundTexture(name); // the binding really changed: renderers must not trust an older value
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // The previous alignment is restored after the upload, so other code that uploads pixels sees
    // its own setting again.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    // These are zeroed so that the tightly packed buffer is read from its start, whatever state
    // earlier code left behind. They are not restored afterwards.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // RGBA rows are always a multiple of 4 bytes; RGB rows of W * 3 bytes are packed tightly and
    // are only read right byte by byte.
    glPixelStorei(GL_UNPACK_ALIGNMENT, image.keyed ? 4 : 1);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The minifying filter relies on the mip-map levels built below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // gluBuild2DMipmaps returns 0 on success and a GLU error code otherwise.
    const GLint status = image.keyed
        ? gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            image.rgba.data())
        : gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                            image.rgb.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    if (status != 0) {
        if (problem) {
            // gluErrorString may return null for an unknown code; in that case the number itself
            // is reported.
            const GLubyte* text = gluErrorString(static_cast<GLenum>(status));
            *problem = std::string("mip-map upload failed: ") +
                (text ? reinterpret_cast<const char*>(text) : std::to_string(status).c_str());
        }
        // The failed name was recorded as bound, so that record is cleared along with the name.
        glDeleteTextures(1, &name);
        ForgetBoundTexture();
        return 0;
    }
    return name;
}

} // namespace dodari
