#pragma once
// The records of a TEA animation entry. Every record keeps the bytes the animator does not use, so
// an entry read and written again comes out the same.
//
// Layout: a 292-byte header (version at 20, frame count at 280, group count at 284, key frame count
// at 288), then per key frame: a key header (288 bytes from version 2015 on, 32 bytes before: the
// same eight integers without the 256-byte field), the optional translation (12 bytes), block B
// (8 + 16 bytes) and block C (16 bytes) as their flags say, one 52-byte transform per group, a sound
// marker (-1 = none, else 256 bytes, a size S and S bytes of a sound file image), and 4 bytes.
#include <array>
#include <cstdint>
#include <vector>

#include "render3d/quaternion.h"
#include "render3d/vector3.h"

namespace dodari {

inline constexpr std::size_t TeaHeaderSize = 292;
inline constexpr std::int32_t TeaLongKeyHeaderVersion = 2015; // first version with 288-byte key headers
inline constexpr std::size_t TeaLongKeyHeaderSize = 288;
inline constexpr std::size_t TeaShortKeyHeaderSize = 32;
inline constexpr std::size_t TeaTranslationSize = 12;
inline constexpr std::size_t TeaBlockBSize = 24;
inline constexpr std::size_t TeaBlockCSize = 16;
inline constexpr std::size_t TeaGroupTransformSize = 52;
inline constexpr std::size_t TeaSoundHeaderSize = 256;
inline constexpr std::size_t TeaKeyTrailerSize = 4;
inline constexpr std::int32_t TeaNoSound = -1;

struct TTeaHeader {
    std::array<std::uint8_t, 20> head{};
    std::int32_t version = TeaLongKeyHeaderVersion;
    std::array<std::uint8_t, 256> name{};
    std::int32_t frameCount = 0;    // F: frames are shown modulo F
    std::int32_t groupCount = 0;    // G: transforms per key frame
    std::int32_t keyFrameCount = 0; // K as stored

    bool LongKeyHeaders() const { return version >= TeaLongKeyHeaderVersion; }
};

// The eight integers of a key header. Only the lowest byte of each flag decides whether its block
// follows (a flag of 256 announces nothing).
struct TTeaKeyHeader {
    std::int32_t frame = 0;
    std::int32_t kept1 = 0; // at 4
    std::int32_t kept2 = 0; // at 264 in the long form
    std::int32_t kept3 = 0; // at 268
    std::int32_t translationFlag = 0;
    std::int32_t blockBFlag = 0;
    std::int32_t blockCFlag = 0;
    std::int32_t kept4 = 0; // at 284

    bool HasTranslation() const { return (translationFlag & 0xFF) != 0; }
    bool HasBlockB() const { return (blockBFlag & 0xFF) != 0; }
    bool HasBlockC() const { return (blockCFlag & 0xFF) != 0; }
};

// One group's pose in a key frame. A zoom of 0 means no scaling; otherwise each axis scales by
// 1 + zoom.
struct TTeaGroupTransform {
    std::array<std::uint8_t, 12> unexamined{};
    TQuaternion rotation;
    TVector3 translation; // file units
    TVector3 zoom;
};

struct TTeaKeyRecord {
    TTeaKeyHeader header;
    std::array<std::uint8_t, 256> longHeaderField{}; // only in the long key header; not used
    TVector3 translation;                            // of the whole model, file units
    std::array<std::uint8_t, TeaBlockBSize> blockB{};
    std::array<std::uint8_t, TeaBlockCSize> blockC{};
    std::vector<TTeaGroupTransform> groups;
    std::int32_t soundMarker = TeaNoSound;
    std::array<std::uint8_t, TeaSoundHeaderSize> soundHeader{};
    std::vector<std::uint8_t> soundData; // a whole sound file image
    std::array<std::uint8_t, TeaKeyTrailerSize> trailer{};

    bool HasSound() const { return soundMarker != TeaNoSound; }
};

struct TTeaFile {
    TTeaHeader header;
    std::vector<TTeaKeyRecord> keys; // in file order
};

} // namespace dodari
