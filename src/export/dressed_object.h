#pragma once
// A dressed object (its mesh after a script ran: tweaks, skins, scale, transparency) and the
// objects hung on it, added to a glTF document. Shared by the export of a script's object and by
// the level export, which places each level object's meshes under a node of its own.
#include <string>
#include <vector>

#include "export/model_export.h"

namespace dodari {

class T3DObject;

struct ExportedObject {
    ExportedModel model;
    std::vector<int> riderNodes; // mesh nodes of the objects hung on it
};

// Positions in file units, in the object's own frame (its rest pose as prepared, not its
// placement). withSkin false writes static meshes. Riders whose named point no longer exists are
// left out with a line in problems.
ExportedObject AddDressedObject(ModelExporter& exporter, const T3DObject& object, bool withSkin,
                                std::vector<std::string>& problems);

} // namespace dodari
