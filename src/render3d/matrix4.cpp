/*
 * 4x4 float matrices kept as 16 values. MatrixRotateVector takes its three rows from elements
 * 0..2, 4..6 and 8..10, and MatrixTransformPoint adds elements 3, 7 and 11 as the translation.
 * MatrixFromEuler fills only the 3x3 rotation block of an identity matrix, and RotateAroundOrigin
 * combines it with an offset point.
 */
#include "render3d/matrix4.h"

#include "render3d/scalar_math.h"

namespace dodari {

void MatrixIdentity(TMatrix4& m)
{
    m.m.fill(0.0f);
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
}

TMatrix4 MatrixIdentity()
{
    TMatrix4 m;
    MatrixIdentity(m);
    return m;
}

// Each output entry (r, c) is the sum over k of a(r, k) times b(k, c), so a and b may be the same
// matrix.
TMatrix4 MatrixMultiply(const TMatrix4& a, const TMatrix4& b)
{
    TMatrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.at(r, k) * b.at(k, c);
            out.at(r, c) = sum;
        }
    return out;
}

// With all angles zero every cosine is 1 and every sine 0, so the block becomes the identity.
// Elements 3, 7 and 11 stay 0, so there is no translation.
TMatrix4 MatrixFromEuler(const TVector3& angles)
{
    const SinCosPair X = SinCos(angles.x);
    const SinCosPair Y = SinCos(angles.y);
    const SinCosPair Z = SinCos(angles.z);
    const float cx = X.cos, sx = X.sin, cy = Y.cos, sy = Y.sin, cz = Z.cos, sz = Z.sin;
    TMatrix4 m = MatrixIdentity();
    m.at(0, 0) = cz * cy;
    m.at(0, 1) = sz * cx - cz * sy * sx;
    m.at(0, 2) = sz * sx + cx * cz * sy;
    m.at(1, 0) = -cy * sz;
    m.at(1, 1) = cz * cx + sx * sz * sy;
    m.at(1, 2) = cz * sx - cx * sz * sy;
    m.at(2, 0) = -sy;
    m.at(2, 1) = -cy * sx;
    m.at(2, 2) = cy * cx;
    return m;
}

TVector3 MatrixRotateVector(const TMatrix4& m, const TVector3& v)
{
    return {m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z,
            m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
            m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z};
}

TVector3 MatrixTransformPoint(const TMatrix4& m, const TVector3& p)
{
    const TVector3 r = MatrixRotateVector(m, p);
    // The point is rotated first, then the translation is added.
    return {r.x + m.m[3], r.y + m.m[7], r.z + m.m[11]};
}

TVector3 RotateAroundOrigin(const TVector3& angles, const TVector3& v, const TVector3& origin)
{
    // Zero angles give an identity rotation anyway; this shortcut only skips building the matrix,
    // and the result is the same origin + v.
    if (VecIsZero(angles))
        return VecAdd(origin, v);
    return VecAdd(origin, MatrixRotateVector(MatrixFromEuler(angles), v));
}

} // namespace dodari
