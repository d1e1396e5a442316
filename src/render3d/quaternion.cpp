/*
 * Normalises quaternions in double precision, blends two rotations spherically, and turns a unit
 * quaternion into the upper 3x3 of an identity matrix.
 */
#include "render3d/quaternion.h"

#include <cmath>

namespace dodari {

TQuaternion QuatNormalize(const TQuaternion& q)
{
    float len = static_cast<float>(
        std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z));
    if (len == 0.0f)
        len = 1.0f;
    return {q.w / len, q.x / len, q.y / len, q.z / len};
}

TQuaternion QuatSlerp(const TQuaternion& q1, const TQuaternion& q2, float t)
{
    TQuaternion to = q2;
    float cosom = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    // q and -q give the same rotation; negating q2 when the dot product is negative makes the
    // blend take the shorter arc, so cosom -0.9 becomes 0.9.
    if (cosom < 0.0f) {
        cosom = -cosom;
        to = {-q2.w, -q2.x, -q2.y, -q2.z};
    }
    float scale0;
    float scale1;
    // Within 0.001 of parallel, sin(omega) is close to zero and the divisions would blow up, so
    // plain linear weights are used.
    if (1.0f - cosom <= 0.001f) {
        scale0 = 1.0f - t;
        scale1 = t;
    } else {
        // cosom may exceed 1 by rounding only in the linear branch above, so acos is safe here.
        const double omega = std::acos(double(cosom));
        const double sinom = std::sin(omega);
        scale0 = static_cast<float>(std::sin((1.0 - t) * omega) / sinom);
        scale1 = static_cast<float>(std::sin(double(t) * omega) / sinom);
    }
    return {scale0 * q1.w + scale1 * to.w, scale0 * q1.x + scale1 * to.x, scale0 * q1.y + scale1 * to.y,
            scale0 * q1.z + scale1 * to.z};
}

TMatrix4 QuatToMatrix(const TQuaternion& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    // Starting from identity keeps the translation at zero and the last row and column as
    // identity; only the upper 3x3 is overwritten.
    TMatrix4 m = MatrixIdentity();
    m.at(0, 0) = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m.at(0, 1) = 2.0f * x * y - 2.0f * z * w;
    m.at(0, 2) = 2.0f * x * z + 2.0f * y * w;
    m.at(1, 0) = 2.0f * x * y + 2.0f * z * w;
    m.at(1, 1) = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m.at(1, 2) = 2.0f * y * z - 2.0f * x * w;
    m.at(2, 0) = 2.0f * x * z - 2.0f * y * w;
    m.at(2, 1) = 2.0f * y * z + 2.0f * x * w;
    m.at(2, 2) = 1.0f - 2.0f * x * x - 2.0f * y * y;
    return m;
}

} // namespace dodari
