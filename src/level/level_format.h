#pragma once
// The three level files as the game stores them. All numbers are little-endian; int is a signed
// 32-bit integer, float an IEEE 754 32-bit float, short a signed 16-bit integer.
//
// DLF (placed objects)    header 8520 bytes, stored plainly; the rest is one imploded body:
//                         A x 640 (table A), B x 664 (placed objects), D x 592 (table D),
//                         C x 204 (table C), E paths (608-byte record, int at 92 = point count P,
//                         then P x 68-byte points). A, B, C, D, E are ints at header offsets 304,
//                         308, 312, 1356, 1372.
// LLF (lighting)          the whole file is imploded: header 7464 bytes (int at 280 = L),
//                         L x 296 records, a 16-byte colour block header (int at 0 = K), K x 4-byte
//                         colours (bits 16-23 red, 8-15 green, 0-7 blue), one per face vertex.
// FTS (scene)             primary header 280 bytes (int at 256 = U, int at 264 = S), U x 768 bytes
//                         skipped, then the imploded body of S bytes: a 56-byte body header, the
//                         textures, the X x Z cells (z outer, x inner: face count, anchor-reference
//                         count, the 172-byte faces, the anchor references), the anchors (24 bytes,
//                         short at 20 = link count, then the links), and when the room count R > 0
//                         the portal table (Q x 396) and R + 1 rooms (32 bytes, ints P1 and P2 at 0
//                         and 4; when P1 != 0 followed by P1 ints and P2 x 8 bytes).
//
// Limits. Every read is checked against the bytes present. A table that starts inside its data
// but runs past the end is read as far as the data go and the rest is left zero, reported once as
// a problem of the file. The zero-filled part of all tables of one buffer together may not exceed
// the size of that buffer (at least 64 KiB): a count that asks for more (0x7fffffff faces, say) is
// an error naming the file, never an allocation. Negative counts are errors. The FTS body's
// declared size S only presizes the buffer, and only up to what the compressed bytes can expand
// to.
#include <cstddef>
#include <cstdint>

namespace dodari::levelformat {

inline constexpr std::size_t DlfHeaderSize = 8520;
inline constexpr std::size_t DlfCountA = 304;
inline constexpr std::size_t DlfCountB = 308;
inline constexpr std::size_t DlfCountC = 312;
inline constexpr std::size_t DlfCountD = 1356;
inline constexpr std::size_t DlfCountE = 1372;
inline constexpr std::size_t DlfRecordASize = 640;
inline constexpr std::size_t PlacedObjectSize = 664;
inline constexpr std::size_t PlacedObjectPathSize = 512;
inline constexpr std::size_t PlacedObjectPosition = 512;
inline constexpr std::size_t PlacedObjectAngles = 524;
inline constexpr std::size_t PlacedObjectInstance = 536;
inline constexpr std::size_t DlfRecordDSize = 592;
inline constexpr std::size_t DlfRecordCSize = 204;
inline constexpr std::size_t PathRecordSize = 608;
inline constexpr std::size_t PathPointCount = 92;
inline constexpr std::size_t PathPointSize = 68;
inline constexpr std::size_t DlfBodyPresize = 340324;

inline constexpr std::size_t LlfHeaderSize = 7464;
inline constexpr std::size_t LlfCountL = 280;
inline constexpr std::size_t LlfRecordSize = 296;
inline constexpr std::size_t ColourBlockHeaderSize = 16;
inline constexpr std::size_t LlfPresize = 1256868;

inline constexpr std::size_t FtsPrimaryHeaderSize = 280;
inline constexpr std::size_t FtsSkippedCount = 256;
inline constexpr std::size_t FtsBodySize = 264;
inline constexpr std::size_t FtsSkippedBlockSize = 768;
inline constexpr std::size_t FtsBodyHeaderSize = 56;
inline constexpr std::size_t TextureRecordSize = 264;
inline constexpr std::size_t TexturePathSize = 256;
inline constexpr std::size_t FaceSize = 172;
inline constexpr std::size_t FaceTextureId = 80;
inline constexpr std::size_t FaceColours = 108;
inline constexpr std::size_t FaceTransparency = 156;
inline constexpr std::size_t FaceFlags = 164;
inline constexpr std::int32_t FaceQuadFlag = 0x40;
inline constexpr std::size_t AnchorSize = 24;
inline constexpr std::size_t AnchorLinkCount = 20;
inline constexpr std::size_t PortalSize = 396;
inline constexpr std::size_t RoomSize = 32;
inline constexpr std::size_t RoomEntrySize = 8;

// Zero-filled bytes a buffer may stand for beyond its end, at the least.
inline constexpr std::size_t MinimumShortfallAllowance = 64 * 1024;

} // namespace dodari::levelformat
