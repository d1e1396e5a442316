#pragma once
// Planes a*x + b*y + c*z + d = 0 whose positive side is "inside", and the frustum cube test the
// level's octree culls with.
#include "render3d/vector3.h"

namespace dodari {

struct TPlane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    friend bool operator==(const TPlane&, const TPlane&) = default;
};

// Divides all four values by |(a, b, c)| in place; a degenerate plane is left as it is.
void PlaneNormalize(TPlane& p);
// Signed distance-like value a*x + b*y + c*z + d (> 0 inside).
float PlaneEvaluate(const TPlane& p, const TVector3& v);
// The normalised plane through three points, its inside being the side towards which
// (p2 - p1) x (p3 - p1) points; a degenerate triangle gives the zero plane.
TPlane PlaneFromPoints(const TVector3& p1, const TVector3& p2, const TVector3& p3);
// False as soon as one of the six planes has all eight corners of the cube (centre c, half size
// half) on or outside it; true otherwise (also for cubes straddling a plane).
bool CubeInFrustum(const TPlane planes[6], float half, float cx, float cy, float cz);

} // namespace dodari
