/*
 * Arithmetic on TVector3 values; a length sums its squares in double and rounds back to float
 * once.
 */
#include "render3d/vector3.h"

#include <cmath>

namespace dodari {

float VecLength(float x, float y, float z)
{
    // Squares are summed in double so large components do not overflow float before the root: x =
    // 2e20 squares to 4e40, beyond float's range of about 3.4e38.
    return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

float VecLength(const TVector3& a) { return VecLength(a.x, a.y, a.z); }

TVector3 VecCross(const TVector3& a, const TVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TVector3 VecScale(const TVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

TVector3 VecDelta(const TVector3& a, const TVector3& b) { return {b.x - a.x, b.y - a.y, b.z - a.z}; }

TVector3 VecSub(const TVector3& a, const TVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

TVector3 VecAdd(const TVector3& a, const TVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

TVector3 VecNegate(const TVector3& a) { return {-a.x, -a.y, -a.z}; }

float VecDot(const TVector3& a, const TVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TVector3 VecNormalize(const TVector3& a)
{
    float len = VecLength(a);
    // A zero length is replaced by 1, so the division leaves the components as they are.
    if (len == 0.0f)
        len = 1.0f;
    return {a.x / len, a.y / len, a.z / len};
}

// The comparison is exact, so a vector with tiny nonzero components is not zero.
bool VecIsZero(const TVector3& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }

} // namespace dodari
