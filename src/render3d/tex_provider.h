#pragma once
// The program's one texture provider: turns the texture paths named by models and levels into
// OpenGL textures, decoding each image from the catalogue once and answering from a cache until
// the shown model or level changes (ReleaseAll).
//
// Every operation that touches OpenGL needs the program's context current.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QImage>

#include "render3d/texture_source.h"

namespace dodari {

class Catalogue;
struct TreeNode;

// The pixels handed to the mip-map builder: rows top row first, packed without padding.
// Pure black (R = G = B = 0) is the transparent colour; an image holding any is keyed and goes
// up with alpha, any other image as plain RGB.
struct TTextureImage {
    int width = 0;
    int height = 0;
    bool keyed = false;
    std::vector<std::uint8_t> rgba; // width * height * 4
    std::vector<std::uint8_t> rgb;  // width * height * 3
};

class TTexProvider : public ITextureSource {
public:
    // Registers itself as the model code's texture source (texture_source.h).
    TTexProvider();
    // Releases every texture (when a context is current) and unregisters.
    ~TTexProvider() override;
    TTexProvider(const TTexProvider&) = delete;
    TTexProvider& operator=(const TTexProvider&) = delete;

    // Where texture paths are looked up (not owned). Without a catalogue every path gives 0.
    void SetCatalogue(Catalogue* catalogue) { catalogue_ = catalogue; }
    Catalogue* GetCatalogue() const { return catalogue_; }

    // The texture for a path, 0 when the path is blank, not in the catalogue, or its entry cannot
    // be decoded or uploaded. Never throws: missing textures are silent, and what went wrong with
    // an entry that exists is kept in Problems().
    std::uint32_t GetTexture(const std::string& path) override;

    // Deletes every cached texture and empties the cache; the shared last-bound texture is
    // forgotten, since OpenGL may hand the deleted names out again.
    void ReleaseAll();

    std::size_t CachedCount() const { return cache_.size(); }
    // Images decoded since creation (each distinct texture once per ReleaseAll cycle).
    std::size_t DecodeCount() const { return decodeCount_; }
    // One message (entry path and problem) for each entry that could not be made a texture since
    // the last ReleaseAll.
    const std::vector<std::string>& Problems() const { return problems_; }

    // Upper-cased path without the extension of its last component; blanks stay part of it.
    static std::string TextureKey(const std::string& path);
    static TTextureImage PrepareTextureImage(const QImage& bitmap);
    // A texture entry's picture: JPEG and TGA by name, BMP otherwise. Raises the decoder's error.
    static QImage DecodeTextureEntry(const Catalogue& catalogue, const TreeNode* node);
    // Creates and uploads a mip-mapped texture; 0 when the image is empty or the upload fails.
    // Leaves the new texture bound (and recorded as the last bound one).
    static std::uint32_t CreateTexture(const QImage& bitmap, std::string* problem = nullptr);

private:
    Catalogue* catalogue_ = nullptr;
    std::map<std::string, std::uint32_t> cache_; // texture key -> texture name
    // Entries that exist but could not be made a texture: not decoded again every frame until
    // the next ReleaseAll (which is when the catalogue selection changes).
    std::set<std::string> failed_;
    std::vector<std::string> problems_;
    std::size_t decodeCount_ = 0;
};

} // namespace dodari
