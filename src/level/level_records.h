#pragma once
// The records of a level as read from its three files. Tables the system does not interpret are
// kept as their bytes; the rest is decoded field by field.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_format.h"
#include "render3d/vector3.h"

namespace dodari {

// A placed object of the DLF.
struct TOrvPlacedObject {
    std::array<std::uint8_t, levelformat::PlacedObjectSize> record{}; // as read
    std::string path;     // the zero-terminated object path
    TVector3 position;    // scaled and offset by the load
    TVector3 angles;      // degrees, as stored
    std::int32_t instance = 0;
};

struct TOrv_Path {
    std::array<std::uint8_t, levelformat::PathRecordSize> record{};
    std::vector<std::array<std::uint8_t, levelformat::PathPointSize>> points;
};

// One corner of a face as the file orders it: y first, then x.
struct TOrvFaceVertex {
    float y = 0.0f;
    float x = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

struct TOrvFace {
    std::array<TOrvFaceVertex, 4> vertices{};
    std::int32_t textureId = 0;
    std::array<std::uint8_t, 24> unused84{};
    std::array<std::array<float, 3>, 4> colours{}; // red, green, blue per vertex, 0 to 1
    float transparency = 0.0f;                     // 0 = opaque
    std::array<std::uint8_t, 4> unused160{};
    std::int32_t flags = 0;
    std::array<std::uint8_t, 4> unused168{};

    bool isQuad() const { return (flags & levelformat::FaceQuadFlag) != 0; }
    int vertexCount() const { return isQuad() ? 4 : 3; }
};

struct TOrvTexture {
    std::int32_t id = 0;
    std::uint32_t handle = 0; // the texture name the texture provider gave for the path
    std::array<std::uint8_t, levelformat::TexturePathSize> pathField{};

    std::string path() const; // up to the first NUL
};

struct TOrv_Scene_Info {
    std::vector<TOrvFace> faces;
    std::vector<std::int32_t> anchorRefs;
};

struct TOrv_Anchor_Data {
    std::array<std::uint8_t, levelformat::AnchorSize> record{};
    std::vector<std::int32_t> links;
};

struct TOrv_Room {
    std::array<std::uint8_t, levelformat::RoomSize> record{};
    std::vector<std::int32_t> ints;
    std::vector<std::array<std::uint8_t, levelformat::RoomEntrySize>> entries;
};

struct TFtsBodyHeader {
    std::array<std::uint8_t, levelformat::FtsBodyHeaderSize> record{}; // as read
    std::int32_t cellsX = 0;
    std::int32_t cellsZ = 0;
    std::int32_t textureCount = 0;
    std::int32_t anchorCount = 0;
    TVector3 start;  // after the load: start x WorldScale + offset
    TVector3 offset; // after the load: offset x WorldScale
    std::int32_t portalCount = 0;
    std::int32_t roomCount = 0;
};

// Everything the three files hold.
struct TLevelRecords {
    // DLF
    std::array<std::uint8_t, levelformat::DlfHeaderSize> dlfHeader{};
    std::vector<std::uint8_t> tableA; // A x 640 bytes
    std::vector<TOrvPlacedObject> placedObjects;
    std::vector<std::uint8_t> tableD; // D x 592 bytes
    std::vector<std::uint8_t> tableC; // C x 204 bytes
    std::vector<TOrv_Path> paths;
    // LLF
    std::array<std::uint8_t, levelformat::LlfHeaderSize> llfHeader{};
    std::vector<std::uint8_t> llfRecords; // L x 296 bytes
    std::array<std::uint8_t, levelformat::ColourBlockHeaderSize> colourBlockHeader{};
    std::vector<std::uint32_t> colours;
    // FTS
    std::array<std::uint8_t, levelformat::FtsPrimaryHeaderSize> ftsHeader{};
    TFtsBodyHeader body;
    std::vector<TOrvTexture> textures;
    std::vector<TOrv_Scene_Info> cells; // cellsX x cellsZ, see cellIndex
    std::vector<TOrv_Anchor_Data> anchors;
    std::vector<std::uint8_t> portals; // Q x 396 bytes, only when R > 0
    std::vector<TOrv_Room> rooms;      // R + 1 rooms, only when R > 0

    // Cells are stored in file order: z outer, x inner.
    std::size_t cellIndex(int x, int z) const
    {
        return static_cast<std::size_t>(z) * static_cast<std::size_t>(body.cellsX) + static_cast<std::size_t>(x);
    }
    const TOrv_Scene_Info& cell(int x, int z) const { return cells[cellIndex(x, z)]; }
    TOrv_Scene_Info& cell(int x, int z) { return cells[cellIndex(x, z)]; }
    std::size_t faceCount() const;
};

} // namespace dodari
