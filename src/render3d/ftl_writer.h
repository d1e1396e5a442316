#pragma once
// Writes a model in the FTL layout, the exact inverse of ReadFtl: reading the output gives the same
// records back, and a well-formed entry read and written again is reproduced byte for byte. Used
// to build models for tests and the sample game.
#include <cstdint>
#include <vector>

#include "render3d/ftl_format.h"

namespace dodari {

// Throws std::invalid_argument when the geometry offset points into the 544-byte header (the
// layout cannot hold such a model). Bytes between the header and a later geometry offset are zero.
std::vector<std::uint8_t> WriteFtl(const TFtlModel& model);

} // namespace dodari
