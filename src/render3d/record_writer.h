#pragma once
// Little-endian record writing for the model and animation writers (test fixtures and the sample
// game): every field appended byte by byte, whatever the machine's byte order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "render3d/vector3.h"

namespace dodari {

class TRecordWriter {
public:
    // `format` names the file format in error messages ("FTL", "TEA").
    TRecordWriter(std::vector<std::uint8_t>& bytes, const char* format) : b_(bytes), format_(format) {}

    void raw(const std::uint8_t* p, std::size_t n) { b_.insert(b_.end(), p, p + n); }
    template <std::size_t N> void raw(const std::array<std::uint8_t, N>& a) { raw(a.data(), N); }
    void u32(std::uint32_t v)
    {
        const std::uint8_t p[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                   std::uint8_t(v >> 24)};
        raw(p, 4);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u16(std::uint16_t v)
    {
        const std::uint8_t p[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
        raw(p, 2);
    }
    void f32(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void vec3(const TVector3& v)
    {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    // A list's length as the 32-bit count the formats store; a longer list cannot be written.
    void count(std::size_t n, const char* what)
    {
        if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::invalid_argument(std::string(format_) + " writer: too many " + what + " ("
                                        + std::to_string(n) + ")");
        i32(static_cast<std::int32_t>(n));
    }

private:
    std::vector<std::uint8_t>& b_;
    const char* format_;
};

} // namespace dodari
