#pragma once
// The one viewpoint of the 3D panel, shared by the object and level views: eye, target and up,
// the axes the mouse controls move along, and the six frustum planes the octree culls with.
//
// The mouse controls read and write the public vectors directly; whoever changes eye, target or up
// that way sets planesStale so that the next Apply recomputes the planes.
#include <array>
#include <functional>

#include "render3d/plane.h"
#include "render3d/vector3.h"

namespace dodari {

enum TFrustumPlane { PlaneRight = 0, PlaneLeft, PlaneBottom, PlaneTop, PlaneFar, PlaneNear };

class TCamera {
public:
    TVector3 eye;
    TVector3 target;
    TVector3 up{0.0f, -1.0f, 0.0f}; // y grows downwards in the game's world
    std::array<TPlane, 6> planes{}; // right, left, bottom, top, far, near; inside is > 0
    TVector3 axisX; // view direction x up (not normalised again)
    TVector3 axisY; // axisX x view direction
    TVector3 axisZ; // normalised view direction
    bool planesStale = true;

    void SetView(const TVector3& eye, const TVector3& target, const TVector3& up);
    void MoveForward(float d);
    void Strafe(float d);

    // Loads the view into the current (model-view) OpenGL matrix, then recomputes the planes from
    // OpenGL's matrices when they are stale. Needs a current GL context.
    void Apply();
    // The guide lines: eye to target, and the three axes from the eye. Needs a current GL context.
    void DrawAxes() const;

    // Recomputes the planes when stale from the projection and model-view matrices that
    // readMatrices fills (16 floats each, column-major as OpenGL hands them out); returns whether
    // it did. Apply uses it with glGetFloatv.
    bool UpdatePlanes(const std::function<void(float* projection, float* modelView)>& readMatrices);

    bool CubeVisible(float half, float cx, float cy, float cz) const
    {
        return CubeInFrustum(planes.data(), half, cx, cy, cz);
    }
};

// The six planes of the clip matrix modelView * projection (column-major inputs), normalised.
std::array<TPlane, 6> FrustumPlanes(const float projection[16], const float modelView[16]);

} // namespace dodari
