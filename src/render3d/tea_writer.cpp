#include "render3d/tea_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace dodari {

namespace {

class Out {
public:
    explicit Out(std::vector<std::uint8_t>& bytes) : b_(bytes) {}

    void raw(const std::uint8_t* p, std::size_t n) { b_.insert(b_.end(), p, p + n); }
    template <std::size_t N> void raw(const std::array<std::uint8_t, N>& a) { raw(a.data(), N); }
    void i32(std::int32_t value)
    {
        const auto v = static_cast<std::uint32_t>(value);
        const std::uint8_t p[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                   std::uint8_t(v >> 24)};
        raw(p, 4);
    }
    void f32(float f)
    {
        std::int32_t bits;
        std::memcpy(&bits, &f, 4);
        i32(bits);
    }
    void vec3(const TVector3& v)
    {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void count(std::size_t n, const char* what)
    {
        if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::invalid_argument(std::string("TEA writer: too many ") + what);
        i32(static_cast<std::int32_t>(n));
    }

private:
    std::vector<std::uint8_t>& b_;
};

} // namespace

std::vector<std::uint8_t> WriteTea(const TTeaFile& file)
{
    const TTeaHeader& h = file.header;
    for (std::size_t k = 0; k < file.keys.size(); ++k)
        if (h.groupCount < 0 || file.keys[k].groups.size() != static_cast<std::size_t>(h.groupCount))
            throw std::invalid_argument("TEA writer: key frame " + std::to_string(k) + " holds " +
                                        std::to_string(file.keys[k].groups.size()) + " group transforms, the header says " +
                                        std::to_string(h.groupCount));
    std::vector<std::uint8_t> bytes;
    Out out(bytes);
    out.raw(h.head);
    out.i32(h.version);
    out.raw(h.name);
    out.i32(h.frameCount);
    out.i32(h.groupCount);
    out.count(file.keys.size(), "key frames");
    for (const TTeaKeyRecord& key : file.keys) {
        const TTeaKeyHeader& kh = key.header;
        out.i32(kh.frame);
        out.i32(kh.kept1);
        if (h.LongKeyHeaders())
            out.raw(key.longHeaderField);
        out.i32(kh.kept2);
        out.i32(kh.kept3);
        out.i32(kh.translationFlag);
        out.i32(kh.blockBFlag);
        out.i32(kh.blockCFlag);
        out.i32(kh.kept4);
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
            out.count(key.soundData.size(), "sound bytes");
            out.raw(key.soundData.data(), key.soundData.size());
        }
        out.raw(key.trailer);
    }
    return bytes;
}

} // namespace dodari
