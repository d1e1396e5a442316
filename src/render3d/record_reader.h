#pragma once
// Little-endian record reading for the model and animation readers: a position in a byte span and
// fixed-size reads. Readers check has() for a whole record first; the reads themselves assume the
// bytes are there, so a record is bounds-checked once, not field by field.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "render3d/vector3.h"

namespace dodari {

class TRecordReader {
public:
    explicit TRecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t left() const { return bytes_.size() - pos_; }
    std::size_t pos() const { return pos_; }
    bool has(std::size_t n) const { return left() >= n; }
    bool seek(std::size_t pos)
    {
        if (pos > bytes_.size())
            return false;
        pos_ = pos;
        return true;
    }
    void skip(std::size_t n) { pos_ += n; }

    void raw(std::uint8_t* out, std::size_t n)
    {
        if (n == 0)
            return; // an empty entry has no data pointer at all
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
    }
    template <std::size_t N> void raw(std::array<std::uint8_t, N>& out) { raw(out.data(), N); }
    std::uint32_t u32()
    {
        const std::uint8_t* p = bytes_.data() + pos_;
        pos_ += 4;
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[3]) << 24);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint16_t u16()
    {
        const std::uint8_t* p = bytes_.data() + pos_;
        pos_ += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    float f32()
    {
        const std::uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    TVector3 vec3()
    {
        TVector3 v;
        v.x = f32();
        v.y = f32();
        v.z = f32();
        return v;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

} // namespace dodari
