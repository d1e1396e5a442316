#pragma once
// Writes an animation in the TEA layout, the exact inverse of ReadTea: reading the output gives the
// same records back, and a well-formed entry read and written again is reproduced byte for byte.
// The header's version chooses the key header form. Used to build animations for tests and the
// sample game.
#include <cstdint>
#include <vector>

#include "render3d/tea_format.h"

namespace dodari {

// The key frame count written is the number of keys. Each optional block is written when its flag's
// lowest byte is set, the sound block when the key has a sound (its size is the data's). Throws
// std::invalid_argument when a key's group transforms are not header.groupCount in number (the
// layout cannot hold such an animation).
std::vector<std::uint8_t> WriteTea(const TTeaFile& file);

} // namespace dodari
