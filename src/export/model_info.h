#pragma once
// The facts `dodari-pak info` shows for models and animations, as JSON objects:
//   model:     {"kind": "model", "vertices", "faces", "textures": [path...],
//               "groups": [{"name", "vertices"}...], "selections": [{"name", "vertices"}...],
//               "points": [name...], "bounds": {"min": [x, y, z], "max": [x, y, z]}}
//   animation: {"kind": "animation", "groups", "frames", "key_frames", "sounds": [name...]}
// Counts are of the records read (a damaged entry gives what could be read); bounds are in file
// units over all vertices ([0, 0, 0] for both without vertices); "sounds" names each key-frame
// sound once, in the order of first use. Strings are UTF-8.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "render3d/ftl_format.h"
#include "render3d/tea_format.h"

namespace dodari {

nlohmann::json ModelInfo(const TFtlModel& model);
nlohmann::json AnimationInfo(const TTeaFile& animation);

// Reads an FTL or TEA entry's bytes (chosen by the extension of `path`) and describes it;
// problems receives what the reader met. Throws std::invalid_argument for any other entry, and
// for bytes that are not an FTL model.
nlohmann::json EntryModelInfo(std::span<const std::uint8_t> bytes, const std::string& path,
                              std::vector<std::string>& problems);

} // namespace dodari
