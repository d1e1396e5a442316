#pragma once
// What a token names; decides its hover preview and where double-click leads.
#include <cstdint>

namespace dodari {

enum TokenKind : std::uint8_t {
    TokenOther = 0,
    TokenLabel = 1,          // label after GOTO, GOSUB or REPLACEME
    TokenTextKey = 2,        // localised-text key, "[...]"
    TokenInventoryItem = 3,  // quoted or numeric token after INVENTORY
    TokenInventoryPicture = 4, // ... after INVENTORY ... SKIN
    TokenSound = 5,          // after PLAY or AMBIANCE
    TokenTexture = 6,        // after TWEAK ... SKIN
    TokenMesh = 7,           // after USEMESH, or after a TWEAK body part
    TokenAnimation = 8,      // second argument of LOADANIM
    TokenVariable = 9,       // prefixed variable, or the name after SET
};

} // namespace dodari
