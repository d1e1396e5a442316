/*
 * Turns mouse moves and wheel notches into camera changes: cameraMouseRule picks one rule from the
 * held keys and buttons, and cameraMouseMove applies it to eye, target and the three camera axes.
 * Every rule that rotates or shifts the view sets planesStale. Look and orbit turn the axes by the
 * same rotation vector as the view, so the next drag is read in the camera's new frame.
 */
#include "app/camera_mouse.h"

#include "render3d/matrix4.h"

namespace dodari {

namespace {

// The camera's three axes turned by the same rotation as the view, so that the next drag keeps
// working in the camera's own frame.
void rotateAxes(TCamera& c, const TVector3& omega)
{
    const TVector3 origin{};
    c.axisX = RotateAroundOrigin(omega, c.axisX, origin);
    c.axisY = RotateAroundOrigin(omega, c.axisY, origin);
    c.axisZ = RotateAroundOrigin(omega, c.axisZ, origin);
}

} // namespace

// The order decides ties: a double-click beats everything, Ctrl+left is tested before plain left,
// and left before right, so left and right held together look rather than orbit.
CameraMouseRule cameraMouseRule(const TMouseShift& s)
{
    if (s.doubleClick)
        return CameraMouseRule::Ignore;
    if (s.ctrl && s.left)
        return CameraMouseRule::DollyStrafe;
    if (s.left)
        return CameraMouseRule::Look;
    if (s.middle)
        return CameraMouseRule::Pan;
    if (s.right)
        return CameraMouseRule::Orbit;
    return CameraMouseRule::Track;
}

bool cameraMouseMove(TCamera& c, const TMouseShift& shift, int lastX, int lastY, int x, int y)
{
    switch (cameraMouseRule(shift)) {
    case CameraMouseRule::Ignore:
        return false;
    case CameraMouseRule::DollyStrafe:
        // 64 pixels make one unit: dragging up 64 pixels moves forward by 1.0, and dragging right
        // 32 pixels strafes by 0.5.
        c.MoveForward(static_cast<float>(lastY - y) / 64.0f);
        c.Strafe(static_cast<float>(x - lastX) / 64.0f);
        return true;
    case CameraMouseRule::Look: {
        const float a = static_cast<float>(lastX - x) / 128.0f;
        const float b = static_cast<float>(y - lastY) / 128.0f;
        if (a == 0.0f && b == 0.0f)
            return false;
        // Horizontal drag scales the camera's Y axis, vertical drag its X axis; 128 pixels give a
        // scale of 1.0, e.g. 64 pixels left gives a = 0.5.
        const TVector3 omega = VecAdd(VecScale(c.axisY, a), VecScale(c.axisX, b));
        // The target is rotated about the eye, so the eye stays put and only the view direction
        // turns.
        c.target = RotateAroundOrigin(omega, VecSub(c.target, c.eye), c.eye);
        rotateAxes(c, omega);
        c.planesStale = true;
        return true;
    }
    case CameraMouseRule::Pan: {
        const float a = static_cast<float>(lastX - x) / 64.0f;
        const float b = static_cast<float>(y - lastY) / 64.0f;
        if (a == 0.0f && b == 0.0f)
            return false;
        // The side direction is perpendicular to the view direction and up, while vertical
        // movement is along world Y, not along the camera's own axes.
        const TVector3 side = VecNormalize(VecCross(VecSub(c.target, c.eye), c.up));
        const TVector3 m = VecAdd(VecScale(side, a), TVector3{0.0f, -b, 0.0f});
        c.eye = VecAdd(c.eye, m);
        c.target = VecAdd(c.target, m);
        c.planesStale = true;
        return true;
    }
    case CameraMouseRule::Orbit: {
        const float a = static_cast<float>(lastX - x) / 64.0f;
        const float b = static_cast<float>(lastY - y) / 64.0f;
        if (a == 0.0f && b == 0.0f)
            return false;
        const TVector3 omega = VecAdd(VecScale(VecNegate(c.axisY), a), VecScale(VecNegate(c.axisX), b));
        // The eye is rotated about the target, so the target stays fixed; the axes are negated
        // compared with Look and the vertical drag sign is reversed.
        c.eye = RotateAroundOrigin(omega, VecSub(c.eye, c.target), c.target);
        rotateAxes(c, omega);
        c.planesStale = true;
        return true;
    }
    case CameraMouseRule::Track:
        // Nothing moves, but true lets the caller remember the new position.
        return true;
    }
    return true;
}

void cameraWheelNotch(TCamera& camera, bool up)
{
    camera.MoveForward(up ? 0.1f : -0.1f);
}

} // namespace dodari
