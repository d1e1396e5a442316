#pragma once
// Windows-1252 <-> UTF-8 conversion and the ASCII upper-casing used for every game string.
//
// Game strings (paths, script text, names) stay Windows-1252 byte strings inside the program; they
// are converted only where they meet something that speaks Unicode: widgets and native file names.
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// controls of the same value, so every byte string survives a round trip.
//
// Limits: code points with no Windows-1252 byte become '?'; malformed UTF-8 sequences become one
// '?' per bad byte.
#include <string>
#include <string_view>

namespace dodari {

std::string utf8FromCp1252(std::string_view cp1252);
std::string cp1252FromUtf8(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of a code point below U+10000.
void appendUtf8(std::string& out, char32_t cp);

// Upper-cases a-z only; every other byte is kept, as the game compares names.
std::string asciiUpper(std::string_view text);
char asciiUpperChar(char c);

} // namespace dodari
