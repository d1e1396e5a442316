#pragma once
// Adds TEA animations to a glTF document as animations of an exported model's joints.
//
// Each key frame becomes a sample at frame × 24 ms (the object view shows frame round(ms / 24)),
// interpolated LINEAR, as the viewer interpolates between two key frames (slerp for rotations).
// Per group: translation (rest offset + the key's translation), rotation, and scale (1 + zoom)
// when any key zooms; the whole-model translation drives the root joint. Before the first key
// and after the last, glTF holds the end values, as the viewer does. Key-frame sounds are listed
// in the animation's extras with their frame, time and sound name.
#include <string>
#include <vector>

#include "export/gltf_document.h"
#include "export/model_export.h"
#include "render3d/tea_format.h"

namespace dodari {

inline constexpr double SecondsPerFrame = 0.024;

// The name of a key frame's sound: the text of its sound header, or "" when it holds none.
std::string KeyFrameSoundName(const TTeaKeyRecord& key);

// Returns false (adding nothing) when the model has no joints or no key frame could be used;
// problems receives what was left out, naming `source`.
bool AddAnimation(GltfDocument& document, const ExportedModel& model, const TTeaFile& animation,
                  const std::string& name, const std::string& source, float animationScale,
                  std::vector<std::string>& problems);

} // namespace dodari
