#pragma once
// Reads a TEA entry field by field. Never reads outside the given bytes: a truncated or
// inconsistent entry yields the key frames that could be read whole, with each problem described
// (naming the entry) in the result.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render3d/tea_format.h"

namespace dodari {

struct TeaReadResult {
    TTeaFile file;
    std::vector<std::string> problems; // each "path: ..."
};

// keepSounds false skips the sound data of the key frames (the sound markers and headers stay).
TeaReadResult ReadTea(std::span<const std::uint8_t> bytes, const std::string& path, bool keepSounds = true);

} // namespace dodari
