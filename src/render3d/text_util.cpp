/*
 * Provides ASCII-only upper-casing and comparison, plus reading and writing of NUL-padded
 * fixed-size text fields.
 */
#include "render3d/text_util.h"

#include <algorithm>
#include <cstring>

namespace dodari {

std::string UpperAscii(std::string s)
{
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

bool SameTextAscii(const std::string& a, const std::string& b) { return UpperAscii(a) == UpperAscii(b); }

std::string FixedFieldText(const std::uint8_t* field, std::size_t size)
{
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(field, 0, size));
    const std::size_t len = end ? static_cast<std::size_t>(end - field) : size;
    return std::string(reinterpret_cast<const char*>(field), len);
}

bool SetFixedFieldText(std::uint8_t* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    // A zero-size field has no room even for the terminator, so only empty text counts as fitting.
    if (size == 0)
        return text.empty();
    // Example: with size 4 and "ABCDE", three bytes "ABC" are copied, the fourth stays NUL, and
    // the function returns false.
    const std::size_t len = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), len);
    return len == text.size();
}

} // namespace dodari
