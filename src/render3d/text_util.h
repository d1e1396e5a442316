#pragma once
// Byte-string helpers for the names stored in the model formats (Windows-1252, NUL-padded fields).
#include <cstddef>
#include <cstdint>
#include <string>

namespace dodari {

// ASCII upper-casing: bytes above 127 are left alone, as the game compares its names.
std::string UpperAscii(std::string s);
bool SameTextAscii(const std::string& a, const std::string& b);
// The text of a NUL-padded field: the bytes before the first NUL (all of them when none).
std::string FixedFieldText(const std::uint8_t* field, std::size_t size);
// Clears the field to zeros and copies text into it, keeping at least one terminating NUL; returns
// false when the text had to be cut short.
bool SetFixedFieldText(std::uint8_t* field, std::size_t size, const std::string& text);

} // namespace dodari
