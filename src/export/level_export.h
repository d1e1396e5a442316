#pragma once
// Exports a level to a glTF 2.0 binary (.glb): its faces as one mesh, its placed objects as nodes.
//
// Faces: positions in file units (the level's stored coordinates; view units × 128, as models are
// exported), axes as for models (x, −y, −z). A quad, stored in strip order, is split along the
// diagonal between its second and third stored corners: (0, 1, 2) and (1, 3, 2), the triangles
// GL_QUADS gives for the viewer's corner order 0, 1, 3, 2. One primitive per material; one
// glTF vertex per face corner (corners of neighbouring faces differ in colour or texture
// coordinates often enough that sharing them is not worth a look-up over every vertex).
//
// Materials: one per texture and transparency, unlit and double-sided like the model export's and
// named the same way; translucent faces are BLEND with the alpha the viewer draws them with and
// the viewer's blend ("additive", "darken", "alpha") in the extras. Lighting: opaque faces carry
// the LLF colours as COLOR_0, which glTF multiplies into the texture colour. Translucent faces are
// drawn by the viewer without vertex colours and get none. With bakeLighting (for viewers that
// ignore COLOR_0) no COLOR_0 is written: each opaque face's mean colour, rounded to sixteenths,
// becomes the base colour factor of a material of its texture and that colour, so lighting is kept
// per face at the cost of one material per (texture, colour) met.
//
// Objects: every placed object is a node at its position and angles (the placement the viewer
// gives it after its script ran). A level object's node holds its dressed mesh (static, in the
// object's own frame) and the objects hung on it; an object hung on another level object is
// exported with its host and its own node holds no mesh; a placed object without a script (the
// viewer shows nothing for it) is an empty node. Extras name the object, its script and record.
#include <string>

#include "export/glb_export.h"
#include "export/texture_images.h"

namespace dodari {

class TOrv_Level;
struct TreeNode;

// The entry of a level file by catalogue path, in any letter case; null when there is none.
const TreeNode* FindLevelFileNode(Catalogue& catalogue, const std::string& path);

// Exports a loaded level. Steps: textures, faces, one per level object, writing. The report lists
// the level's load problems and what the export left out. Throws ExportError when the level is
// not loaded or the file cannot be written.
GlbExportReport ExportLevelToGlb(const TOrv_Level& level, const TextureDecoder& textures, const std::string& target,
                                 bool bakeLighting, const GlbExportProgress& progress = {});

// Finds the level of a level file entry (any of its DLF, LLF or FTS), loads it with its objects'
// scripts run, and exports it; the first step is the load (0 of 1: the count of steps is known
// only once the objects are). Throws ExportError when a file of the
// level is missing or the level cannot be loaded; what the load left out is in the report.
GlbExportReport ExportLevelEntryToGlb(Catalogue& catalogue, const std::string& entry, const std::string& target,
                                      bool bakeLighting, const GlbExportProgress& progress = {});

} // namespace dodari
