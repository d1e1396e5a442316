/*
 * Reads an entry strictly in file order: the 8-byte header and its identity check, the 512
 * unexamined bytes and the offsets, then, at the stored geometry offset, six counts followed by
 * vertices, faces, texture names, groups, named points and selections. Reader ties a byte cursor
 * to the caller's result and writes records straight into result.model. Group and selection index
 * lists follow all records of their kind, so their counts are kept aside until the records are
 * read. After the first cut-short section every later section is left empty. References are
 * range-checked only at the end.
 */
#include "render3d/ftl_reader.h"

#include "render3d/record_reader.h"

#include <algorithm>

namespace dodari {

namespace {

class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const std::string& path, FtlReadResult& result)
        : in_(bytes), path_(path), result_(result), m_(result.model)
    {
    }

    void run()
    {
        if (!in_.has(FtlPrimaryHeaderSize)) {
            // Whatever bytes exist are still copied into the header, so the model keeps the
            // partial identity.
            in_.raw(m_.primaryHeader.data(), in_.left());
            problem("shorter than the 8-byte header (" + std::to_string(in_.pos()) + " bytes)");
            return;
        }
        in_.raw(m_.primaryHeader);
        // The identity is checked before anything else; an entry that is not FTL keeps only its
        // header.
        if (!m_.HasIdentity()) {
            problem("not an FTL model (identity is not \"FTL\")");
            return;
        }
        // Needs the 512 unexamined bytes plus the 24 offset bytes. Failing that, the geometry
        // offset is forced to -1 so that HasGeometry reports no geometry.
        if (!in_.has(FtlUnexaminedSize + FtlOffsetsSize)) {
            problem("header truncated at byte " + std::to_string(in_.pos() + in_.left()));
            m_.geometryOffset = -1;
            return;
        }
        in_.raw(m_.unexamined);
        m_.geometryOffset = in_.i32();
        in_.raw(m_.offsetsRest);
        // A stored -1 means the entry has no geometry section; this is not a problem, and the
        // problem list stays empty.
        if (m_.geometryOffset == -1)
            return;
        // Negative offsets are rejected before the cast, because a cast to size_t would wrap them
        // to a huge position. The 284 header bytes are six 4-byte counts plus the 260 kept raw.
        if (m_.geometryOffset < 0 || !in_.seek(static_cast<std::size_t>(m_.geometryOffset)) ||
            !in_.has(FtlGeometryHeaderSize)) {
            problem("geometry section at offset " + std::to_string(m_.geometryOffset) +
                    " lies outside the entry's " + std::to_string(in_.pos() + in_.left()) + " bytes");
            return;
        }
        // The counts are stored in this order: vertices, faces, textures, groups, named points,
        // selections.
        std::int32_t counts[6];
        for (std::int32_t& c : counts)
            c = in_.i32();
        in_.raw(m_.geometryHeaderRest);
        const std::int32_t nv = counts[0], nf = counts[1], nt = counts[2], ng = counts[3], na = counts[4],
                           ns = counts[5];

        // A vertex is 56 bytes: 32 raw bytes, then the position and normal, 12 bytes each.
        readArray(m_.vertices, nv, FtlVertexSize, "vertices", [this](TFtlVertex& v) {
            in_.raw(v.unexamined);
            v.position = in_.vec3();
            v.normal = in_.vec3();
        });
        // A face is 116 bytes: 16 head bytes, three 2-byte corners, a 2-byte texture id, three u
        // and three v floats, 12 middle bytes, the transparency float and 52 tail bytes.
        readArray(m_.faces, nf, FtlFaceSize, "faces", [this](TFtlFace& f) {
            in_.raw(f.head);
            for (auto& id : f.vid)
                id = in_.u16();
            // The stored 0xFFFF becomes -1 (no texture) through the signed cast.
            f.texid = static_cast<std::int16_t>(in_.u16());
            for (float& u : f.u)
                u = in_.f32();
            for (float& v : f.v)
                v = in_.f32();
            in_.raw(f.middle);
            f.transval = in_.f32();
            in_.raw(f.tail);
        });
        readArray(m_.textures, nt, FtlTextureNameSize, "texture names",
                  [this](TFtlTextureName& t) { in_.raw(t.field); });
        std::vector<std::int32_t> groupCounts;
        // A group is 272 bytes: 256 name bytes, then origin, index count, list field and tail, 4
        // bytes each. The count is not part of the record, so it is gathered here.
        readArray(m_.groups, ng, FtlGroupSize, "groups", [&](TFtlGroup& g) {
            in_.raw(g.name);
            g.origin = in_.i32();
            groupCounts.push_back(in_.i32());
            in_.raw(g.listField);
            in_.raw(g.tail);
        });
        // groupCounts has one entry per group read, because each record read pushes one count.
        // After truncation readIndices does nothing.
        for (std::size_t i = 0; i < m_.groups.size(); ++i)
            readIndices(m_.groups[i].indices, groupCounts[i], "group " + std::to_string(i));
        // A named point is 268 bytes: 256 name bytes, a 4-byte vertex and an 8-byte tail.
        readArray(m_.namedPoints, na, FtlNamedPointSize, "named points", [this](TFtlNamedPoint& p) {
            in_.raw(p.name);
            p.vertex = in_.i32();
            in_.raw(p.tail);
        });
        std::vector<std::int32_t> selectionCounts;
        // A selection is 72 bytes: 64 name bytes, a 4-byte count and the 4-byte list field.
        readArray(m_.selections, ns, FtlSelectionSize, "selections", [&](TFtlSelection& s) {
            in_.raw(s.name);
            selectionCounts.push_back(in_.i32());
            in_.raw(s.listField);
        });
        for (std::size_t i = 0; i < m_.selections.size(); ++i)
            readIndices(m_.selections[i].indices, selectionCounts[i], "selection " + std::to_string(i));
        // This also runs on a truncated model and checks only what was read.
        checkIndices();
    }

private:
    void problem(const std::string& text) { result_.problems.push_back(path_ + ": " + text); }

    // Reads up to count records, as many as the bytes hold; never reserves more than that.
    template <class T, class ReadOne>
    void readArray(std::vector<T>& out, std::int32_t count, std::size_t recordSize, const char* what,
                   ReadOne readOne)
    {
        // After an earlier cut the vector stays empty instead of being filled from misplaced
        // bytes.
        if (truncated_)
            return;
        // A negative count reads nothing and leaves truncated_ unset, so the next section is read
        // from this same position.
        if (count < 0) {
            problem(std::string("negative count of ") + what + " (" + std::to_string(count) + ")");
            return;
        }
        // Dividing the remaining bytes by the record size caps both the loop and the resize, so a
        // huge count cannot allocate beyond what is present. For example, 10 vertices with 300
        // bytes left gives 300/56 = 5 records and a truncation.
        const std::size_t present = std::min<std::size_t>(static_cast<std::size_t>(count), in_.left() / recordSize);
        if (present < static_cast<std::size_t>(count)) {
            truncated_ = true;
            problem(std::string("truncated: ") + std::to_string(present) + " of " + std::to_string(count) + " " +
                    what + " present");
        }
        out.resize(present);
        for (T& rec : out)
            readOne(rec);
    }

    void readIndices(std::vector<std::int32_t>& out, std::int32_t count, const std::string& what)
    {
        if (truncated_)
            return;
        if (count < 0) {
            problem("negative index count in " + what + " (" + std::to_string(count) + ")");
            return;
        }
        // Index entries are 4 bytes; a count of 5 with 12 bytes left keeps 3 and stops later
        // sections.
        const std::size_t present = std::min<std::size_t>(static_cast<std::size_t>(count), in_.left() / 4);
        if (present < static_cast<std::size_t>(count)) {
            truncated_ = true;
            problem("truncated: " + std::to_string(present) + " of " + std::to_string(count) + " indices of " +
                    what + " present");
        }
        out.resize(present);
        for (std::int32_t& v : out)
            v = in_.i32();
    }

    // Out-of-range references are kept as read (users check them), but reported once per kind.
    void checkIndices()
    {
        // The sizes are widened to 64-bit signed values, so comparisons with the 16-bit corners
        // and signed texture ids stay exact.
        const std::int64_t nv = static_cast<std::int64_t>(m_.vertices.size());
        const std::int64_t nt = static_cast<std::int64_t>(m_.textures.size());
        bool badCorner = false, badTexture = false, badGroup = false, badPoint = false, badSelection = false;
        for (const TFtlFace& f : m_.faces) {
            for (std::uint16_t id : f.vid)
                badCorner |= id >= nv;
            // -1 is allowed as "no texture"; any id below -1 or at or above the number of names is
            // reported.
            badTexture |= f.texid < -1 || f.texid >= nt;
        }
        for (const TFtlGroup& g : m_.groups) {
            badGroup |= !m_.ValidVertex(g.origin);
            for (std::int32_t i : g.indices)
                badGroup |= !m_.ValidVertex(i);
        }
        for (const TFtlNamedPoint& p : m_.namedPoints)
            badPoint |= !m_.ValidVertex(p.vertex);
        for (const TFtlSelection& s : m_.selections)
            for (std::int32_t i : s.indices)
                badSelection |= !m_.ValidVertex(i);
        // Each kind is reported at most once, however many references are bad.
        if (badCorner)
            problem("faces refer to vertices beyond the " + std::to_string(nv) + " present");
        if (badTexture)
            problem("faces refer to textures beyond the " + std::to_string(nt) + " present");
        if (badGroup)
            problem("groups refer to vertices beyond the " + std::to_string(nv) + " present");
        if (badPoint)
            problem("named points refer to vertices beyond the " + std::to_string(nv) + " present");
        if (badSelection)
            problem("selections refer to vertices beyond the " + std::to_string(nv) + " present");
    }

    TRecordReader in_;
    // Once a section is cut short, whatever follows would be read from the wrong bytes: only the
    // complete records before the cut are kept.
    bool truncated_ = false;
    // These fields refer to the caller's path and result, so a Reader must not outlive them;
    // ReadFtl keeps it as a temporary for the one call to run.
    const std::string& path_;
    FtlReadResult& result_;
    // This aliases result.model, so every record read lands directly in the returned result.
    TFtlModel& m_;
};

} // namespace

FtlReadResult ReadFtl(std::span<const std::uint8_t> bytes, const std::string& path)
{
    FtlReadResult result;
    // The temporary Reader ends here, before result is returned.
    Reader(bytes, path, result).run();
    return result;
}

} // namespace dodari
