/*
 * Helpers for normalising a plane, evaluating a point against it, building it from three points,
 * and testing a cube against six planes by its corners.
 */
#include "render3d/plane.h"

#include <cmath>

namespace dodari {

void PlaneNormalize(TPlane& p)
{
    float len = VecLength(p.a, p.b, p.c);
    // A zero normal would divide by zero; dividing by 1 leaves the plane as it was.
    if (len == 0.0f)
        len = 1.0f;
    p.a /= len;
    p.b /= len;
    p.c /= len;
    p.d /= len;
}

float PlaneEvaluate(const TPlane& p, const TVector3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

TPlane PlaneFromPoints(const TVector3& p1, const TVector3& p2, const TVector3& p3)
{
    const TVector3 n = VecNormalize(VecCross(VecDelta(p1, p2), VecDelta(p1, p3)));
    return {n.x, n.y, n.z, -VecDot(n, p1)};
}

bool CubeInFrustum(const TPlane planes[6], float half, float cx, float cy, float cz)
{
    const float xs[2] = {cx - half, cx + half};
    const float ys[2] = {cy - half, cy + half};
    const float zs[2] = {cz - half, cz + half};
    for (int i = 0; i < 6; ++i) {
        const TPlane& p = planes[i];
        bool anyInside = false;
        for (int corner = 0; corner < 8 && !anyInside; ++corner) {
            // Bits 0, 1 and 2 of corner pick low or high x, y and z; corner 5 (binary 101) is
            // (cx+half, cy-half, cz+half).
            const float x = xs[corner & 1], y = ys[(corner >> 1) & 1], z = zs[(corner >> 2) & 1];
            if (p.a * x + p.b * y + p.c * z + p.d > 0.0f)
                anyInside = true;
        }
        if (!anyInside)
            return false;
    }
    return true;
}

} // namespace dodari
