#pragma once
// How mouse drags over the 3D panel move the shared camera: look around, pan, orbit about the
// target, dolly and strafe. Plain functions over TCamera so that every rule can be checked without
// a window or an OpenGL context.
#include "render3d/camera.h"

namespace dodari {

// The keys and buttons held during a mouse move.
struct TMouseShift {
    bool ctrl = false;
    bool left = false;
    bool right = false;
    bool middle = false;
    bool doubleClick = false; // the move belongs to a double-click
};

enum class CameraMouseRule {
    Ignore,      // a double-click's move: nothing happens, not even focus
    DollyStrafe, // Ctrl + left
    Look,        // left (also with right held)
    Pan,         // middle
    Orbit,       // right
    Track,       // no button: the position is only remembered
};

// The first rule that applies to the held keys and buttons.
CameraMouseRule cameraMouseRule(const TMouseShift& shift);

// Moves the camera for a mouse move from (lastX, lastY) to (x, y) in panel pixels. Returns true
// when (x, y) is to become the remembered position: a drag of zero pixels under the look, pan and
// orbit rules keeps the old one, so that repeated move events cannot swallow small movements.
bool cameraMouseMove(TCamera& camera, const TMouseShift& shift, int lastX, int lastY, int x, int y);

// The wheel: one notch away from the user moves the camera forward by 0.1, one towards the
// user moves it back.
void cameraWheelNotch(TCamera& camera, bool up);

} // namespace dodari
