/*
 * Keeps a camera's eye, target and up vector, an axis frame derived from them, and six frustum
 * planes. Every change of view sets planesStale, and UpdatePlanes rebuilds the planes from the
 * caller's matrices only after such a change.
 */
#include "render3d/camera.h"

namespace dodari {

void TCamera::SetView(const TVector3& newEye, const TVector3& newTarget, const TVector3& newUp)
{
    eye = newEye;
    target = newTarget;
    up = newUp;
    // axisX is perpendicular to both the view direction and up, and axisY is recomputed from those
    // two.
    const TVector3 u = VecNormalize(up);
    const TVector3 f = VecNormalize(VecDelta(eye, target));
    axisZ = f;
    axisX = VecCross(f, u);
    axisY = VecCross(axisX, f);
    planesStale = true;
}

void TCamera::MoveForward(float d)
{
    // Eye and target move by the same step, so the view direction stays unchanged; the sign of d
    // picks the way along it.
    const TVector3 step = VecScale(VecNormalize(VecDelta(eye, target)), d);
    eye = VecAdd(eye, step);
    target = VecAdd(target, step);
    planesStale = true;
}

void TCamera::Strafe(float d)
{
    const TVector3 step = VecScale(VecNormalize(VecCross(VecDelta(eye, target), up)), d);
    eye = VecAdd(eye, step);
    target = VecAdd(target, step);
    planesStale = true;
}

bool TCamera::UpdatePlanes(const std::function<void(float* projection, float* modelView)>& readMatrices)
{
    if (!planesStale)
        return false;
    planesStale = false;
    float projection[16];
    float modelView[16];
    readMatrices(projection, modelView);
    planes = FrustumPlanes(projection, modelView);
    return true;
}

std::array<TPlane, 6> FrustumPlanes(const float P[16], const float M[16])
{
    float clip[16];
    // clip[4r+c] multiplies row r of M by column c of P in these flat arrays. In OpenGL's
    // column-major layout, that is the projection times the model-view.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            clip[4 * r + c] = M[4 * r + 0] * P[0 + c] + M[4 * r + 1] * P[4 + c] + M[4 * r + 2] * P[8 + c] +
                              M[4 * r + 3] * P[12 + c];
    // Component j of every plane comes from column j of clip.
    auto plane = [&clip](int axis, float sign) {
        float v[4];
        for (int j = 0; j < 4; ++j)
            v[j] = clip[4 * j + 3] + sign * clip[4 * j + axis];
        TPlane p{v[0], v[1], v[2], v[3]};
        PlaneNormalize(p);
        return p;
    };
    // In order, the planes are w-x, w+x, w+y, w-y, w-z and w+z, one for each side of the clip cube
    // -w ≤ x, y, z ≤ w.
    return {plane(0, -1.0f), plane(0, 1.0f), plane(1, 1.0f), plane(1, -1.0f), plane(2, -1.0f), plane(2, 1.0f)};
}

} // namespace dodari
