/*
 * Writes the records in the order ReadFtl reads them. The three header blocks come first, and a
 * model without geometry ends there, at 544 bytes. Otherwise the entry is zero-padded up to the
 * stored geometry offset, followed by the six counts taken from the vector sizes, the raw geometry
 * header rest and each record kind in turn. Group and selection index lists are written after all
 * records of their kind, with the raw listField bytes passed through unchanged. Everything is
 * appended through one TRecordWriter on the returned vector.
 */
#include "render3d/ftl_writer.h"

#include "render3d/record_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace dodari {

std::vector<std::uint8_t> WriteFtl(const TFtlModel& m)
{
    std::vector<std::uint8_t> bytes;
    TRecordWriter out(bytes, "FTL");
    out.raw(m.primaryHeader);
    out.raw(m.unexamined);
    out.i32(m.geometryOffset);
    out.raw(m.offsetsRest);
    if (!m.HasGeometry())
        return bytes;
    // Only -1 skips the section; any other offset below 544, negative ones included, throws.
    if (m.geometryOffset < FtlFirstGeometryOffset)
        throw std::invalid_argument("FTL writer: geometry offset " + std::to_string(m.geometryOffset) +
                                    " lies inside the header");
    // Pads with zeros from the end of the header to the geometry offset; at offset 544 nothing is
    // added.
    bytes.resize(static_cast<std::size_t>(m.geometryOffset), 0);

    // Reserves the exact final size up front. For example, one vertex and one face at offset 544
    // give 544 + 284 + 56 + 116 = 1000 bytes.
    std::size_t size = bytes.size() + FtlGeometryHeaderSize + m.vertices.size() * FtlVertexSize +
                       m.faces.size() * FtlFaceSize + m.textures.size() * FtlTextureNameSize +
                       m.groups.size() * FtlGroupSize + m.namedPoints.size() * FtlNamedPointSize +
                       m.selections.size() * FtlSelectionSize;
    for (const TFtlGroup& g : m.groups)
        size += 4 * g.indices.size();
    for (const TFtlSelection& s : m.selections)
        size += 4 * s.indices.size();
    bytes.reserve(size);

    out.count(m.vertices.size(), "vertices");
    out.count(m.faces.size(), "faces");
    out.count(m.textures.size(), "texture names");
    out.count(m.groups.size(), "groups");
    out.count(m.namedPoints.size(), "named points");
    out.count(m.selections.size(), "selections");
    out.raw(m.geometryHeaderRest);
    for (const TFtlVertex& v : m.vertices) {
        out.raw(v.unexamined);
        out.vec3(v.position);
        out.vec3(v.normal);
    }
    for (const TFtlFace& f : m.faces) {
        out.raw(f.head);
        for (std::uint16_t id : f.vid)
            out.u16(id);
        // A texid of -1 is written as 0xFFFF, which the reader's signed cast turns back into -1.
        out.u16(static_cast<std::uint16_t>(f.texid));
        for (float u : f.u)
            out.f32(u);
        for (float v : f.v)
            out.f32(v);
        out.raw(f.middle);
        out.f32(f.transval);
        out.raw(f.tail);
    }
    for (const TFtlTextureName& t : m.textures)
        out.raw(t.field);
    for (const TFtlGroup& g : m.groups) {
        out.raw(g.name);
        out.i32(g.origin);
        // The stored count comes from the list's size, not from any stored value, so an edited
        // list stays consistent.
        out.count(g.indices.size(), "group indices");
        out.raw(g.listField);
        out.raw(g.tail);
    }
    // The index lists follow all group records, in group order, which is where the reader expects
    // them.
    for (const TFtlGroup& g : m.groups)
        for (std::int32_t i : g.indices)
            out.i32(i);
    for (const TFtlNamedPoint& p : m.namedPoints) {
        out.raw(p.name);
        out.i32(p.vertex);
        out.raw(p.tail);
    }
    for (const TFtlSelection& s : m.selections) {
        out.raw(s.name);
        out.count(s.indices.size(), "selection indices");
        out.raw(s.listField);
    }
    for (const TFtlSelection& s : m.selections)
        for (std::int32_t i : s.indices)
            out.i32(i);
    return bytes;
}

} // namespace dodari
