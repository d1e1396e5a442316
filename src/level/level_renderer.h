#pragma once
// Drawing a loaded level in the 3D panel, once per frame after the frame loop has cleared the
// buffers, reset the model-view matrix and applied the camera:
//   1. the opaque level faces of the leaves in view, through the octree walk, with the LLF
//      vertex colours when vertex lighting is on (depth range 0.001 .. 1, GL_LESS);
//   2. the objects of those leaves, completed with their hosts and the objects hung on them and
//      put in drawing order, first their opaque pass, then (depth mask off, blending on) their
//      translucent pass;
//   3. the translucent level faces of the same leaves, plain (never vertex-lit), in depth range
//      0 .. 0.999, blending set only when a batch's transparency differs from the last one set
//      (the value starts at 1.0 every frame, so a first batch of exactly 1.0 draws with the
//      state the objects left); then depth mask on and blending off.
// Wireframe is the context's polygon mode: the level draw never changes it, so every pass is
// drawn as lines while it is on.
//
// A current OpenGL context with the program's state (gl_context_state.h) is needed.
#include <cstdint>
#include <vector>

namespace dodari {

class TCamera;
class TOrv_Level;
class TScriptObj;

// One frame of the level. timeStep is the animation frame number handed to every visible
// object's opaque pass. Fills level.visibleCubes and level.visibleObjects (in drawing order).
void DrawLevel(TOrv_Level& level, const TCamera& camera, std::int32_t timeStep);

// Step 2's list work, without drawing: appends the hosts of hung objects and the objects hung on
// the listed ones (each once), then orders the list by exchanges so that objects carrying
// attachments come first and hung objects last (hosts are posed before what hangs on them).
void CompleteVisibleObjects(std::vector<TScriptObj*>& objects);

// Every level object in the level's object order, its index as the selection name
// (glLoadName), drawn with RenderStill whether it is in view or not.
void DrawLevelForPicking(TOrv_Level& level);

// The wireframe switch of the level view: the polygon mode of front and back faces.
void SetLevelWireframe(bool on);
bool LevelWireframe();

} // namespace dodari
