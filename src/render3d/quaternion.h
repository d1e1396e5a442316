#pragma once
// Rotations as quaternions, stored w first as the animation files hold them.
#include "render3d/matrix4.h"

namespace dodari {

struct TQuaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const TQuaternion&, const TQuaternion&) = default;
};

// q / |q|; a zero quaternion stays zero.
TQuaternion QuatNormalize(const TQuaternion& q);
// Spherical interpolation, t being the weight of q2. Takes the short way round (q2 is negated when
// the two point into opposite half-spaces) and blends linearly when they are almost equal. The
// result is not normalised again.
TQuaternion QuatSlerp(const TQuaternion& q1, const TQuaternion& q2, float t);
// The rotation of a normalised quaternion in the upper 3x3 of an identity matrix.
TMatrix4 QuatToMatrix(const TQuaternion& q);

} // namespace dodari
