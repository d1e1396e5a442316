#pragma once
// Reads an FTL entry field by field. Never reads outside the given bytes: a damaged entry yields
// what could be read, with each problem described (naming the entry) in the result.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render3d/ftl_format.h"

namespace dodari {

struct FtlReadResult {
    TFtlModel model;
    // Every problem met, each naming the entry ("path: ..."). Empty for a sound entry, also for one
    // without a geometry section.
    std::vector<std::string> problems;
};

FtlReadResult ReadFtl(std::span<const std::uint8_t> bytes, const std::string& path);

} // namespace dodari
