/*
 * Builds hover previews for script tokens and manages the temporary sound files they write.
 * buildAssetPreview dispatches on the token kind to a text, picture, sound or variable builder,
 * which return a Missing preview when the asset is absent. Sound files are extracted into the
 * session temporary folder and registered with an OwnedTempFiles before writing, so the preview
 * deletes them unless the hint window releases them. Pictures have their keyed colour made
 * transparent: all pure black for icons and textures, only corner-connected black for inventory
 * pictures.
 */
#include "script/asset_preview.h"

#include <QPainter>

#include <cstdio>
#include <utility>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/image_entries.h"
#include "platform/temp_dir.h"
#include "script/asset_paths.h"
#include "script/localisation_file.h"
#include "script/script_obj.h"
#include "script/script_text.h"
#include "script/token_kind.h"

namespace dodari {

// ---- temporary files --------------------------------------------------------------------------

void removeTempFile(const std::string& nativePath)
{
    // An empty path means there is nothing to delete; the result of std::remove is ignored.
    if (!nativePath.empty())
        std::remove(nativePath.c_str());
}

OwnedTempFiles::~OwnedTempFiles()
{
    removeAll();
}

OwnedTempFiles::OwnedTempFiles(OwnedTempFiles&& other) noexcept : files_(std::move(other.files_))
{
    // Clearing the moved-from list guarantees its destructor deletes nothing, since a moved-from
    // vector's contents are unspecified.
    other.files_.clear();
}

OwnedTempFiles& OwnedTempFiles::operator=(OwnedTempFiles&& other) noexcept
{
    if (this != &other) {
        // The files this object owned are deleted before it takes over the other's list.
        removeAll();
        files_ = std::move(other.files_);
        other.files_.clear();
    }
    return *this;
}

std::vector<std::string> OwnedTempFiles::release()
{
    std::vector<std::string> out = std::move(files_);
    files_.clear();
    return out;
}

void OwnedTempFiles::removeAll()
{
    for (const std::string& file : files_)
        removeTempFile(file);
    files_.clear();
}

// ---- pictures ---------------------------------------------------------------------------------

namespace {

constexpr QRgb kInventoryKey = qRgb(128, 0, 128);
constexpr QRgb kBlack = qRgb(0, 0, 0);

bool isColour(QRgb pixel, QRgb colour)
{
    // Alpha is masked off, so a pixel matches by RGB alone, whatever its transparency.
    return (pixel & 0x00FFFFFFu) == (colour & 0x00FFFFFFu);
}

// Flood fill of the 4-connected area of `from`-coloured pixels around (x, y) with `to`.
void floodFill(QImage& image, int x0, int y0, QRgb from, QRgb to)
{
    // Nothing is filled when the start pixel is not the `from` colour.
    if (!isColour(image.pixel(x0, y0), from))
        return;
    std::vector<std::pair<int, int>> stack{{x0, y0}};
    const int w = image.width();
    const int h = image.height();
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A pixel can be pushed several times before it is filled; this recheck skips those
        // already repainted.
        if (!isColour(row[x], from))
            continue;
        row[x] = to;
        if (x > 0)
            stack.emplace_back(x - 1, y);
        if (x + 1 < w)
            stack.emplace_back(x + 1, y);
        if (y > 0)
            stack.emplace_back(x, y - 1);
        if (y + 1 < h)
            stack.emplace_back(x, y + 1);
    }
}

} // namespace

QImage keyColour(const QImage& picture, QRgb colour)
{
    // Conversion to ARGB32 gives each pixel an alpha to clear and makes the QRgb scanline cast
    // valid.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (isColour(row[x], colour))
                row[x] = qRgba(0, 0, 0, 0);
    }
    return out;
}

QImage keyInventoryPicture(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    // Opaque first: only the fill's colour becomes transparent, not what the file marked so.
    QImage filled = picture.convertToFormat(QImage::Format_RGB32);
    const int r = filled.width() - 1;
    const int b = filled.height() - 1;
    // Black areas connected to any corner are recoloured to the key, while black enclosed inside
    // the picture stays opaque; a corner that is not black starts no fill.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{r, 0}, std::pair{0, b}, std::pair{r, b}})
        floodFill(filled, x, y, kBlack, kInventoryKey);
    return keyColour(filled, kInventoryKey);
}

QImage framePreviewPicture(const QImage& picture, QColor background)
{
    // A one-pixel black frame and a one-pixel background margin surround the picture on each side,
    // hence +4: a 32x32 picture gives 36x36.
    QImage out(picture.width() + 4, picture.height() + 4, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.fillRect(1, 1, out.width() - 2, out.height() - 2, background);
    painter.drawImage(2, 2, picture);
    painter.end();
    return out;
}

// ---- the preview ------------------------------------------------------------------------------

const TASL_String* textRunAt(const TScriptObj& script, int line, int x)
{
    const TASL_Ligne* record = script.record(line);
    if (!record)
        return nullptr;
    for (const AslItem& item : record->items)
        if (const auto* run = std::get_if<TASL_String>(&item); run && run->xStart <= x && x <= run->xEnd)
            return run;
    return nullptr;
}

namespace {

AssetPreview missing()
{
    AssetPreview p;
    p.kind = PreviewKind::Missing;
    return p;
}

void extractTo(Catalogue& catalogue, const TreeNode* node, const std::string& fileName, OwnedTempFiles& files)
{
    const std::string native = sessionTempFilePath(fileName);
    // Owned before it is written: a failed write leaves nothing behind.
    files.add(native);
    ExtractEntryToFile(native, catalogue, node);
}

AssetPreview textPreview(const PreviewSource& source, const std::string& token)
{
    source.localisation.ensureLoaded(source.catalogue, source.language);
    std::optional<std::vector<std::string>> lines = source.localisation.lookUp(token);
    if (!lines)
        return missing();
    AssetPreview p;
    p.kind = PreviewKind::Text;
    p.lines = std::move(*lines);
    const std::string key = textKey(token);
    // Spoken parts are numbered from 1 and extraction stops at the first missing number: with
    // KEY.wav and KEY2.wav present but KEY3.wav absent, two files are written even if KEY4.wav
    // exists. An empty key writes none.
    for (int n = 1; !key.empty(); ++n) {
        const TreeNode* node = findEntry(source.catalogue, speechPath(key, n));
        if (!node)
            break;
        extractTo(source.catalogue, node, "DodAri" + std::to_string(n) + ".Wav", p.sounds);
    }
    if (p.lines.empty()) {
        // A key without text: the key itself stands for it while its speech plays.
        if (p.sounds.empty())
            return missing();
        p.lines.push_back(token);
    }
    return p;
}

bool hasBmpExtension(const std::string& name)
{
    // The extension is compared without regard to case, on the found entry's name rather than the
    // requested path; any other name is decoded as JPEG.
    return name.size() >= 4 && upperAscii(std::string_view(name).substr(name.size() - 4)) == ".BMP";
}

AssetPreview picturePreview(const PreviewSource& source, const std::string& token, std::uint8_t kind)
{
    const std::string name = assetName(token);
    std::vector<std::string> paths;
    // Item icons and inventory pictures each have a single candidate path; textures try .bmp
    // before .jpg and take the first that exists.
    if (kind == TokenInventoryItem)
        paths = {itemIconPath(name)};
    else if (kind == TokenInventoryPicture)
        paths = {inventoryPicturePath(name)};
    else
        paths = texturePaths(name);
    const TreeNode* node = nullptr;
    for (const std::string& path : paths)
        if ((node = findEntry(source.catalogue, path)))
            break;
    if (!node)
        return missing();
    const QImage decoded = hasBmpExtension(node->text) ? LoadBmpEntry(source.catalogue, node)
                                                       : LoadJpegEntry(source.catalogue, node);
    if (decoded.isNull())
        return missing();
    AssetPreview p;
    p.kind = PreviewKind::Picture;
    // Inventory pictures are keyed by the corner fill; icons and textures lose every pure black
    // pixel.
    p.picture = kind == TokenInventoryPicture ? keyInventoryPicture(decoded) : keyColour(decoded, kBlack);
    return p;
}

AssetPreview soundPreview(const PreviewSource& source, const std::string& token)
{
    const std::optional<std::string> path = resolveSoundPath(source.catalogue, token);
    if (!path)
        return missing();
    AssetPreview p;
    p.kind = PreviewKind::Sound;
    // resolveSoundPath has already checked that this path holds an entry, so findEntry does not
    // return null here.
    extractTo(source.catalogue, findEntry(source.catalogue, *path), "DodAri.Wav", p.sounds);
    return p;
}

AssetPreview variablePreview(const PreviewSource& source, const std::string& token)
{
    std::string value = source.script.getVariable(token);
    // An empty value is treated as an unknown variable.
    if (value.empty())
        return missing();
    AssetPreview p;
    p.kind = PreviewKind::Text;
    p.lines.push_back(std::move(value));
    return p;
}

} // namespace

AssetPreview buildAssetPreview(const PreviewSource& source, const TASL_String& run)
{
    switch (run.kind) {
    case TokenTextKey:
        return textPreview(source, run.text);
    case TokenInventoryItem:
    case TokenInventoryPicture:
    case TokenTexture:
        return picturePreview(source, run.text, run.kind);
    case TokenSound:
        return soundPreview(source, run.text);
    case TokenVariable:
        return variablePreview(source, run.text);
    default:
        // Other kinds give the default Nothing preview.
        return {};
    }
}

} // namespace dodari
