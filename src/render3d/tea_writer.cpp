/*
 * Serializes a TTeaFile into TEA bytes by appending its fields through a TRecordWriter, in the
 * same order and under the same version and flag rules that ReadTea reads them. All keys are
 * checked against the header's group count before anything is written, so an invalid file produces
 * an exception and no partial output. The key frame count is taken from the key list rather than
 * from header.keyFrameCount.
 */
#include "render3d/tea_writer.h"

#include "render3d/record_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace dodari {

std::vector<std::uint8_t> WriteTea(const TTeaFile& file)
{
    const TTeaHeader& h = file.header;
    // A negative group count fails for any key. With no keys at all it is written as it stands.
    for (std::size_t k = 0; k < file.keys.size(); ++k)
        if (h.groupCount < 0 || file.keys[k].groups.size() != static_cast<std::size_t>(h.groupCount))
            throw std::invalid_argument("TEA writer: key frame " + std::to_string(k) + " holds " +
                                        std::to_string(file.keys[k].groups.size()) + " group transforms, the header says " +
                                        std::to_string(h.groupCount));
    std::vector<std::uint8_t> bytes;
    TRecordWriter out(bytes, "TEA");
    out.raw(h.head);
    out.i32(h.version);
    out.raw(h.name);
    out.i32(h.frameCount);
    out.i32(h.groupCount);
    // A header whose keyFrameCount differs from the actual number of keys is not reproduced; the
    // written value always matches the frames that follow.
    out.count(file.keys.size(), "key frames");
    for (const TTeaKeyRecord& key : file.keys) {
        const TTeaKeyHeader& kh = key.header;
        out.i32(kh.frame);
        out.i32(kh.kept1);
        // This is the same version test the reader uses, so the two sides agree on where kept2
        // falls.
        if (h.LongKeyHeaders())
            out.raw(key.longHeaderField);
        out.i32(kh.kept2);
        out.i32(kh.kept3);
        out.i32(kh.translationFlag);
        out.i32(kh.blockBFlag);
        out.i32(kh.blockCFlag);
        out.i32(kh.kept4);
        // Data in a block whose flag has a zero low byte is dropped, just as the reader would
        // never have read it.
        if (kh.HasTranslation())
            out.vec3(key.translation);
        if (kh.HasBlockB())
            out.raw(key.blockB);
        if (kh.HasBlockC())
            out.raw(key.blockC);
        for (const TTeaGroupTransform& g : key.groups) {
            out.raw(g.unexamined);
            out.f32(g.rotation.w);
            out.f32(g.rotation.x);
            out.f32(g.rotation.y);
            out.f32(g.rotation.z);
            out.vec3(g.translation);
            out.vec3(g.zoom);
        }
        out.i32(key.soundMarker);
        if (key.HasSound()) {
            out.raw(key.soundHeader);
            // The size comes from the data actually held, not from a stored value.
            out.count(key.soundData.size(), "sound bytes");
            out.raw(key.soundData.data(), key.soundData.size());
        }
        out.raw(key.trailer);
    }
    return bytes;
}

} // namespace dodari
