#pragma once
// The line record of a script line: the line cut into coloured tokens, in drawing order.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "script/script_cursor.h"

namespace dodari {

// Colours are stored the way the game's tools exchanged them: 0x00BBGGRR.
using AslColour = std::uint32_t;

constexpr AslColour aslRgb(int r, int g, int b)
{
    return static_cast<AslColour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int aslRed(AslColour c) { return static_cast<int>(c & 0xFF); }
constexpr int aslGreen(AslColour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int aslBlue(AslColour c) { return static_cast<int>((c >> 16) & 0xFF); }

// Font style bits of a style run.
enum AslStyle : std::uint8_t {
    AslStyleNone = 0,
    AslStyleBold = 1,
    AslStyleItalic = 2,
    AslStyleUnderline = 4,
};

// Style run: applies to the text runs that follow it.
struct TASL_Fonte {
    AslColour colour = 0;
    std::uint8_t style = AslStyleNone;
    ScriptCursor cursor = ScriptCursor::Default;
};

// Text run: one token as cut, placed in pixels relative to the row's text origin.
struct TASL_String {
    std::int32_t xStart = 0;
    std::int32_t xEnd = 0;
    std::string text;
    std::uint8_t kind = 0; // TokenKind
};

using AslItem = std::variant<TASL_Fonte, TASL_String>;

// Line record. Own lines hold a style run before each text run; inherited lines hold text runs
// only, because they are drawn in one style.
struct TASL_Ligne {
    bool inherited = false;
    bool breakpoint = false;
    std::vector<AslItem> items;
};

} // namespace dodari
