#pragma once
// The colours of the script editor's token classes.
#include "script/asl_line.h"

namespace dodari::script_colours {

constexpr AslColour Purple = aslRgb(128, 0, 128);
constexpr AslColour Green = aslRgb(0, 128, 0);
constexpr AslColour Navy = aslRgb(0, 0, 128);
constexpr AslColour Grey = aslRgb(128, 128, 128);
constexpr AslColour Blue = aslRgb(0, 0, 255);
constexpr AslColour Red = aslRgb(255, 0, 0);
constexpr AslColour DarkGreen = aslRgb(0, 64, 0);

} // namespace dodari::script_colours
