#pragma once
// The records of an FTL model entry as the loader keeps them. Every record holds all of its bytes:
// the fields the viewer uses are decoded, the others stay as raw bytes, so a model written back
// reproduces the entry it was read from. Index-list references in group and selection records are
// replaced by owned lists (their 4 stored bytes are kept only for writing back).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render3d/vector3.h"

namespace dodari {

inline constexpr std::size_t FtlPrimaryHeaderSize = 8;
inline constexpr std::size_t FtlUnexaminedSize = 512;
inline constexpr std::size_t FtlOffsetsSize = 24;
inline constexpr std::int32_t FtlFirstGeometryOffset = 544; // right after the three blocks above
inline constexpr std::size_t FtlGeometryHeaderSize = 284;
inline constexpr std::size_t FtlVertexSize = 56;
inline constexpr std::size_t FtlFaceSize = 116;
inline constexpr std::size_t FtlTextureNameSize = 256;
inline constexpr std::size_t FtlGroupSize = 272;
inline constexpr std::size_t FtlNamedPointSize = 268;
inline constexpr std::size_t FtlSelectionSize = 72;

struct TFtlVertex {
    std::array<std::uint8_t, 32> unexamined{};
    TVector3 position;
    TVector3 normal;
};

struct TFtlFace {
    std::array<std::uint8_t, 16> head{};
    std::array<std::uint16_t, 3> vid{}; // corner vertex indices
    std::int16_t texid = -1;            // index into the texture names, -1 = none
    std::array<float, 3> u{};
    std::array<float, 3> v{};
    std::array<std::uint8_t, 12> middle{};
    float transval = 0.0f; // 0 = opaque; the renderer maps other values to blend modes
    std::array<std::uint8_t, 52> tail{};
};

struct TFtlTextureName {
    std::array<std::uint8_t, FtlTextureNameSize> field{}; // archive path of the image, NUL-padded

    std::string Text() const;
    bool SetText(const std::string& text); // false when the text had to be cut to fit
};

struct TFtlGroup {
    std::array<std::uint8_t, 256> name{};
    std::int32_t origin = 0;                 // vertex the group turns about
    std::array<std::uint8_t, 4> listField{}; // stored list reference, meaningless once loaded
    std::array<std::uint8_t, 4> tail{};
    std::vector<std::int32_t> indices; // vertex indices

    std::string Name() const;
    bool SetName(const std::string& text);
};

struct TFtlNamedPoint {
    std::array<std::uint8_t, 256> name{};
    std::int32_t vertex = 0;
    std::array<std::uint8_t, 8> tail{};

    std::string Name() const;
    bool SetName(const std::string& text);
};

struct TFtlSelection {
    std::array<std::uint8_t, 64> name{};
    std::array<std::uint8_t, 4> listField{};
    std::vector<std::int32_t> indices;

    std::string Name() const;
    bool SetName(const std::string& text);
};

// A whole entry. Counts are the sizes of the arrays; a reader that met a truncated entry sets them
// to what it could read.
struct TFtlModel {
    std::array<std::uint8_t, FtlPrimaryHeaderSize> primaryHeader{}; // "FTL" + 5 bytes
    std::array<std::uint8_t, FtlUnexaminedSize> unexamined{};
    std::int32_t geometryOffset = -1; // absolute; -1 = no geometry section
    std::array<std::uint8_t, 20> offsetsRest{};
    std::array<std::uint8_t, FtlGeometryHeaderSize - 24> geometryHeaderRest{}; // after the six counts

    std::vector<TFtlVertex> vertices;
    std::vector<TFtlFace> faces;
    std::vector<TFtlTextureName> textures;
    std::vector<TFtlGroup> groups;
    std::vector<TFtlNamedPoint> namedPoints;
    std::vector<TFtlSelection> selections;

    bool HasIdentity() const;
    bool HasGeometry() const { return geometryOffset != -1; }
    bool ValidVertex(std::int64_t index) const
    {
        return index >= 0 && index < static_cast<std::int64_t>(vertices.size());
    }
};

// A model with the "FTL" identity and its geometry section right after the header, no records.
TFtlModel NewFtlModel();

} // namespace dodari
