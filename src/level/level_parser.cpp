/*
 * Decodes the three level files into TLevelRecords. Each parser reads a plain header where there
 * is one, expands the imploded part with explodeBody, then walks that buffer front to back with a
 * BodyReader, taking each count from a header or record it has just read. The reader checks every
 * count before any vector is sized, pads short data with zeros and adds at most one message per
 * buffer to problems. ParseLevelFiles fills one out in the order DLF, LLF, FTS, so a LevelError
 * from a later file leaves the earlier parts filled.
 */
#include "level/level_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "archive/archive_error.h"
#include "archive/compression_adapter.h"
#include "level/level_error.h"

namespace dodari {

using namespace levelformat;

namespace {

// Assembles in unsigned arithmetic and casts once, so the byte order is little-endian on any host
// and a set top bit gives a negative value (FF FF FF FF -> -1).
std::int32_t le32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                     (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
}

// The two bytes are promoted to int before the cast; 0xFF 0xFF becomes 0xFFFF and then -1 as
// int16_t.
std::int16_t le16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(std::uint16_t(p[0] | (p[1] << 8)));
}

// Reinterprets the little-endian bits through memcpy rather than a pointer cast, so the float is
// exact bit for bit.
float lef(const std::uint8_t* p)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(le32(p));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Three consecutive floats, 12 bytes: x at p, y at p + 4, z at p + 8.
TVector3 levec(const std::uint8_t* p)
{
    return {lef(p), lef(p + 4), lef(p + 8)};
}

// Sequential reads from one buffer (a file or an exploded body). Reads past the end give zeros;
// tables are admitted only while the zeros they stand for stay within the allowance (see
// level_format.h), so no count can make the loader allocate more than a few times the data.
class BodyReader {
public:
    // The allowance is the buffer's size but never below 64 KiB, so an empty or tiny body can
    // still stand for a few small zero-filled tables.
    BodyReader(std::span<const std::uint8_t> data, std::string file, std::string part,
               std::vector<std::string>& problems)
        : data_(data), file_(std::move(file)), part_(std::move(part)), problems_(problems),
          allowance_(std::max(data.size(), MinimumShortfallAllowance))
    {
    }

    std::size_t pos() const { return pos_; }
    // Zero once pos_ has reached or passed the end, which happens after a short read because read
    // always advances by the full n.
    std::size_t left() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }

    // Admits `count` records of `size` bytes that are about to be read.
    std::size_t table(std::int64_t count, std::size_t size, const std::string& what)
    {
        // Negative counts throw; otherwise count may cover at most the bytes left plus the
        // remaining allowance. Example: 100 bytes left, allowance 65536, 172-byte faces give a
        // limit of 65636 / 172 = 381 records.
        if (count < 0)
            throw LevelError(file_, what + ": negative count " + std::to_string(count));
        const std::uint64_t present = left();
        // Compared by division: count x size may not fit in 64 bits (a grid of 0x7fffffff squared).
        if (size > 0 && static_cast<std::uint64_t>(count) > (present + allowance_) / size)
            throw LevelError(file_, what + ": count " + std::to_string(count) + " of " + std::to_string(size) +
                                        "-byte records, but only " + std::to_string(present) + " bytes are left in the " +
                                        part_);
        const std::uint64_t need = static_cast<std::uint64_t>(count) * size;
        // Only the part beyond the data is charged: 381 x 172 = 65532 bytes needed with 100
        // present takes 65432 off the allowance, leaving 104 zero bytes for every later table of
        // this buffer.
        if (need > present)
            allowance_ -= need - present;
        return static_cast<std::size_t>(count);
    }

    // Copies n bytes to out; what the buffer does not hold is left zero.
    void read(std::uint8_t* out, std::size_t n, const char* what)
    {
        // have is capped by left(), so a read that starts past the end copies nothing and
        // zero-fills all n bytes.
        const std::size_t have = std::min(n, left());
        if (have > 0)
            std::memcpy(out, data_.data() + pos_, have);
        if (have < n) {
            std::memset(out + have, 0, n - have);
            noteShort(what);
        }
        // Advances by n even when short, so pos_ can pass the end and every later read of this
        // buffer also yields zeros.
        pos_ += n;
    }
    template <std::size_t N> void read(std::array<std::uint8_t, N>& out, const char* what) { read(out.data(), N, what); }

    std::vector<std::uint8_t> block(std::int64_t count, std::size_t size, const std::string& what)
    {
        // Admit first, then allocate: the vector is sized only from a count that table() has
        // accepted.
        const std::size_t n = table(count, size, what);
        std::vector<std::uint8_t> out(n * size);
        read(out.data(), out.size(), what.c_str());
        return out;
    }

    std::int32_t int32(const char* what)
    {
        std::uint8_t b[4];
        read(b, 4, what);
        return le32(b);
    }

    void skipTo(std::size_t pos) { pos_ = pos; }

private:
    void noteShort(const char* what)
    {
        // Only the first shortfall of each reader is reported; any later read is short for the
        // same reason.
        if (short_)
            return;
        short_ = true;
        problems_.push_back(file_ + ": the " + part_ + " ends after " + std::to_string(data_.size()) + " bytes, in " +
                            what + "; the rest is read as zeros");
    }

    std::span<const std::uint8_t> data_;
    std::string file_;
    std::string part_;
    std::vector<std::string>& problems_;
    std::size_t pos_ = 0;
    // Bytes of zero fill still permitted across all tables of this buffer; table() lowers it.
    std::uint64_t allowance_;
    bool short_ = false;
};

std::vector<std::uint8_t> explodeBody(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t presize,
                                      const std::string& file, const char* part)
{
    std::vector<std::uint8_t> out;
    if (from >= bytes.size())
        return out; // nothing stored: every table reads as zeros, within the allowance
    // An implode stream expands at most a few hundred times; a larger stated size is not believed.
    const std::size_t stored = bytes.size() - from;
    // Reservation is capped at 1024 times the stored bytes, or at the stored size when that
    // product would overflow size_t. With 500 stored bytes and a declared size of 0x7fffffff, only
    // 512000 bytes are reserved.
    const std::size_t cap = stored > std::numeric_limits<std::size_t>::max() / 1024 ? stored : stored * 1024;
    out.reserve(std::min(presize, cap));
    try {
        // The count ExplodeStream returns becomes the body's size; the reservation above only sets
        // capacity.
        const std::size_t n = ExplodeStream(bytes, from, out, 0);
        out.resize(n);
    } catch (const ArchiveError& e) {
        throw LevelError(file, std::string("the ") + part + " cannot be exploded: " + e.what());
    }
    return out;
}

std::string fieldText(const std::uint8_t* p, std::size_t n)
{
    // Stops at the first NUL within n bytes; a field without one is taken whole, and nothing past
    // n is read.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, n));
    return std::string(reinterpret_cast<const char*>(p), end ? static_cast<std::size_t>(end - p) : n);
}

// The first 80 bytes are four vertices of five floats each, 20 bytes apiece; the undecoded
// stretches are copied through unchanged.
TOrvFace decodeFace(const std::uint8_t* p)
{
    TOrvFace f;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* v = p + i * 20;
        f.vertices[i] = {lef(v), lef(v + 4), lef(v + 8), lef(v + 12), lef(v + 16)};
    }
    f.textureId = le32(p + FaceTextureId);
    std::memcpy(f.unused84.data(), p + 84, 24);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            f.colours[i][c] = lef(p + FaceColours + (i * 3 + c) * 4);
    f.transparency = lef(p + FaceTransparency);
    std::memcpy(f.unused160.data(), p + 160, 4);
    f.flags = le32(p + FaceFlags);
    std::memcpy(f.unused168.data(), p + 168, 4);
    return f;
}

} // namespace

std::string TOrvTexture::path() const
{
    return fieldText(pathField.data(), pathField.size());
}

std::size_t TLevelRecords::faceCount() const
{
    // Sums faces over all cells; zero for an empty grid.
    std::size_t n = 0;
    for (const TOrv_Scene_Info& c : cells)
        n += c.faces.size();
    return n;
}

void ParseDlf(const std::vector<std::uint8_t>& bytes, const std::string& file, TLevelRecords& out,
              std::vector<std::string>& problems)
{
    // The header has its own reader over the whole file, so a file shorter than 8520 bytes leaves
    // the missing header bytes zero with a note, and counts lying in that part read as zero.
    BodyReader head(bytes, file, "file", problems);
    head.read(out.dlfHeader, "the header");
    const std::uint8_t* h = out.dlfHeader.data();
    const std::int32_t countA = le32(h + DlfCountA);
    const std::int32_t countB = le32(h + DlfCountB);
    const std::int32_t countC = le32(h + DlfCountC);
    const std::int32_t countD = le32(h + DlfCountD);
    const std::int32_t countE = le32(h + DlfCountE);

    // The body starts right after the header; a file no longer than the header gives an empty
    // body, on which every table with a nonzero count draws on the allowance.
    const std::vector<std::uint8_t> body = explodeBody(bytes, DlfHeaderSize, DlfBodyPresize, file, "body");
    BodyReader r(body, file, "body", problems);
    // Tables come in stored order A, B, D, C, E, which differs from the order of their counts in
    // the header.
    out.tableA = r.block(countA, DlfRecordASize, "table A");

    out.placedObjects.resize(r.table(countB, PlacedObjectSize, "placed objects"));
    for (TOrvPlacedObject& o : out.placedObjects) {
        // The whole 664-byte record is kept; path, position, angles and instance are decoded from
        // it.
        r.read(o.record, "the placed objects");
        const std::uint8_t* p = o.record.data();
        o.path = fieldText(p, PlacedObjectPathSize);
        o.position = levec(p + PlacedObjectPosition);
        o.angles = levec(p + PlacedObjectAngles);
        o.instance = le32(p + PlacedObjectInstance);
    }
    out.tableD = r.block(countD, DlfRecordDSize, "table D");
    out.tableC = r.block(countC, DlfRecordCSize, "table C");

    out.paths.resize(r.table(countE, PathRecordSize, "paths"));
    for (std::size_t i = 0; i < out.paths.size(); ++i) {
        TOrv_Path& path = out.paths[i];
        r.read(path.record, "the paths");
        const std::int32_t points = le32(path.record.data() + PathPointCount);
        // Each path's point count comes from the record just read and is admitted against what
        // remains, so later paths see the allowance that earlier ones used.
        path.points.resize(r.table(points, PathPointSize, "path " + std::to_string(i) + " points"));
        for (auto& point : path.points)
            r.read(point, "the path points");
    }
}

void ParseLlf(const std::vector<std::uint8_t>& bytes, const std::string& file, TLevelRecords& out,
              std::vector<std::string>& problems)
{
    // An empty LLF is an error here, whereas explodeBody alone would return an empty buffer that
    // reads as zeros.
    if (bytes.empty())
        throw LevelError(file, "the file is empty");
    // The whole file is one implode stream, so the header too comes from the exploded buffer.
    const std::vector<std::uint8_t> body = explodeBody(bytes, 0, LlfPresize, file, "file");
    BodyReader r(body, file, "exploded file", problems);
    r.read(out.llfHeader, "the header");
    out.llfRecords = r.block(le32(out.llfHeader.data() + LlfCountL), LlfRecordSize, "lighting records");
    r.read(out.colourBlockHeader, "the colour block header");
    const std::int32_t count = le32(out.colourBlockHeader.data());
    std::vector<std::uint8_t> colours = r.block(count, 4, "vertex colours");
    // block returns count x 4 bytes, so dividing by 4 gives count colours, each kept as its raw
    // 32-bit word.
    out.colours.resize(colours.size() / 4);
    for (std::size_t i = 0; i < out.colours.size(); ++i)
        out.colours[i] = static_cast<std::uint32_t>(le32(colours.data() + i * 4));
}

void ParseFts(const std::vector<std::uint8_t>& bytes, const std::string& file, TLevelRecords& out,
              std::vector<std::string>& problems)
{
    BodyReader head(bytes, file, "file", problems);
    head.read(out.ftsHeader, "the primary header");
    const std::int32_t skipped = le32(out.ftsHeader.data() + FtsSkippedCount);
    const std::int32_t declared = le32(out.ftsHeader.data() + FtsBodySize);
    // Both fields are sign-checked here because they feed the body's offset and presize, not a
    // table() call.
    if (skipped < 0)
        throw LevelError(file, "negative count of skipped blocks " + std::to_string(skipped));
    if (declared < 0)
        throw LevelError(file, "negative body size " + std::to_string(declared));
    // Computed in 64 bits so a large U cannot wrap: U = 2 puts the body at 280 + 2 x 768 = 1816.
    const std::uint64_t bodyStart = FtsPrimaryHeaderSize + static_cast<std::uint64_t>(skipped) * FtsSkippedBlockSize;
    // A missing FTS body is an error rather than zeros, unlike the DLF.
    if (bodyStart >= bytes.size())
        throw LevelError(file, std::to_string(skipped) + " skipped blocks run past the end of the file (" +
                                   std::to_string(bytes.size()) + " bytes): there is no body");

    const std::vector<std::uint8_t> body =
        explodeBody(bytes, static_cast<std::size_t>(bodyStart), static_cast<std::size_t>(declared), file, "body");
    BodyReader r(body, file, "body", problems);

    TFtsBodyHeader& bh = out.body;
    r.read(bh.record, "the body header");
    const std::uint8_t* p = bh.record.data();
    // Fields come from fixed offsets of the 56-byte record; bytes 0-3 and 16-19 stay only in
    // record.
    bh.cellsX = le32(p + 4);
    bh.cellsZ = le32(p + 8);
    bh.textureCount = le32(p + 12);
    bh.anchorCount = le32(p + 20);
    bh.start = levec(p + 24);
    bh.offset = levec(p + 36);
    bh.portalCount = le32(p + 48);
    bh.roomCount = le32(p + 52);

    out.textures.resize(r.table(bh.textureCount, TextureRecordSize, "textures"));
    for (TOrvTexture& t : out.textures) {
        std::array<std::uint8_t, TextureRecordSize> rec;
        r.read(rec, "the textures");
        t.id = le32(rec.data());
        // The path field is the 256 bytes from offset 8; bytes 4-7 are not decoded.
        std::memcpy(t.pathField.data(), rec.data() + 8, TexturePathSize);
    }

    if (bh.cellsX < 0 || bh.cellsZ < 0)
        throw LevelError(file, "negative cell grid " + std::to_string(bh.cellsX) + " x " + std::to_string(bh.cellsZ));
    // The product of two non-negative int32 values fits in int64. Example: 100 x 100 cells ask for
    // 10000 x 8 = 80000 bytes, admitted only if the body and allowance cover them.
    const std::int64_t cellCount = std::int64_t(bh.cellsX) * bh.cellsZ;
    // Each cell holds at least its two counts.
    out.cells.resize(r.table(cellCount, 8, "cells"));
    std::array<std::uint8_t, FaceSize> faceBytes;
    // Cells are read in stored order, a row of x for each z; each cell's two counts come first,
    // then its faces, then its anchor references.
    for (int z = 0; z < bh.cellsZ; ++z)
        for (int x = 0; x < bh.cellsX; ++x) {
            TOrv_Scene_Info& c = out.cell(x, z);
            const std::int32_t faces = r.int32("the cells");
            const std::int32_t refs = r.int32("the cells");
            const std::string where = "cell (" + std::to_string(x) + ", " + std::to_string(z) + ")";
            // Faces and references are admitted separately, so an error names the exact cell and
            // which of its lists is at fault.
            c.faces.resize(r.table(faces, FaceSize, where + " faces"));
            for (TOrvFace& f : c.faces) {
                r.read(faceBytes, "the faces");
                f = decodeFace(faceBytes.data());
            }
            c.anchorRefs.resize(r.table(refs, 4, where + " anchor references"));
            for (std::int32_t& a : c.anchorRefs)
                a = r.int32("the anchor references");
        }

    out.anchors.resize(r.table(bh.anchorCount, AnchorSize, "anchors"));
    for (std::size_t i = 0; i < out.anchors.size(); ++i) {
        TOrv_Anchor_Data& a = out.anchors[i];
        r.read(a.record, "the anchors");
        // The link count is a signed 16-bit value, at most 32767; a negative one throws in
        // table().
        const std::int16_t links = le16(a.record.data() + AnchorLinkCount);
        a.links.resize(r.table(links, 4, "anchor " + std::to_string(i) + " links"));
        for (std::int32_t& l : a.links)
            l = r.int32("the anchor links");
    }

    // Portals and rooms are read only for a positive room count; otherwise both stay empty.
    if (bh.roomCount > 0) {
        out.portals = r.block(bh.portalCount, PortalSize, "portals");
        // R + 1 rooms, in 64 bits so R = 0x7fffffff cannot overflow: R = 3 reads four 32-byte room
        // records.
        out.rooms.resize(r.table(std::int64_t(bh.roomCount) + 1, RoomSize, "rooms"));
        for (std::size_t i = 0; i < out.rooms.size(); ++i) {
            TOrv_Room& room = out.rooms[i];
            r.read(room.record, "the rooms");
            const std::int32_t p1 = le32(room.record.data());
            const std::int32_t p2 = le32(room.record.data() + 4);
            // P1 == 0 skips both lists, so P2 is ignored for that room even when nonzero.
            if (p1 == 0)
                continue;
            const std::string where = "room " + std::to_string(i);
            room.ints.resize(r.table(p1, 4, where + " indices"));
            for (std::int32_t& v : room.ints)
                v = r.int32("the rooms");
            room.entries.resize(r.table(p2, RoomEntrySize, where + " entries"));
            for (auto& e : room.entries)
                r.read(e, "the rooms");
        }
    }
}

void ParseLevelFiles(const TLevelFiles& files, TLevelRecords& out, std::vector<std::string>& problems)
{
    // A throw from one parser stops the sequence, and the later files stay unparsed.
    ParseDlf(files.dlf, files.dlfPath, out, problems);
    ParseLlf(files.llf, files.llfPath, out, problems);
    ParseFts(files.fts, files.ftsPath, out, problems);
}

} // namespace dodari
