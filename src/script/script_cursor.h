#pragma once
// The mouse cursor a token asks for; the viewer maps these to its own cursor shapes.
#include <cstdint>

namespace dodari {

enum class ScriptCursor : std::int16_t {
    Default = 0,    // the arrow
    None = -1,      // no cursor shown (the hover preview stands in for it)
    HandPoint = -21 // a link that double-click follows
};

} // namespace dodari
