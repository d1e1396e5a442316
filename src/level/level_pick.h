#pragma once
// Which level object lies under a point of the 3D panel.
//
// Two ways, both drawing every level object (visible or not, DrawLevelForPicking) through a
// projection narrowed to the one pixel under the mouse:
// - OpenGL selection mode: each object's index is its selection name; of the hit records (name
//   count, minimum depth, maximum depth, name), the one with the smallest minimum depth wins,
//   compared as unsigned numbers, the first one on ties. The hit buffer holds a record for every
//   object, so a crowded pick cannot overflow it.
// - Colour IDs: every object is drawn in a flat colour that encodes index + 1 into a 1 x 1
//   off-screen framebuffer with its own depth buffer (so the panel's picture is untouched), and
//   the pixel is read back. Some drivers make selection mode slow or give no hit records at all;
//   this works wherever framebuffer objects do.
// Automatic picking tries selection mode first and, when it yields no hit record, draws the
// colour-ID pass; the result says which one gave the answer.
//
// The viewport (glGetIntegerv) is the panel; the projection is the panel's (45 degrees, near
// 0.1, far 50). The current projection and model-view matrices are kept, and the camera's
// frustum planes are left as they were (the narrowed projection must not become the culling
// one). A current OpenGL context is needed.
#include <cstdint>
#include <string>

namespace dodari {

class TCamera;
class TOrv_Level;

enum class TPickMethod : std::uint8_t { Automatic, Selection, ColourIds };

struct TLevelPick {
    int index = -1;                            // the level object's position, -1: none
    TPickMethod method = TPickMethod::Automatic; // Selection or ColourIds: the pass whose answer this is
    std::string problem;                       // why no pass could run (no framebuffer), else empty
};

// x, y: the mouse in panel pixels, top-left origin.
TLevelPick PickLevelObject(TOrv_Level& level, TCamera& camera, int x, int y,
                           TPickMethod method = TPickMethod::Automatic);

// "selection mode" / "colour IDs" (for the log line and the Info sheet).
const char* PickMethodName(TPickMethod method);

} // namespace dodari
