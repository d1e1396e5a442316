#pragma once
// 4x4 affine transforms. Row-major: element (row r, column c) is m[4 * r + c]; points are column
// vectors, so the translation sits in m[3], m[7] and m[11]. (OpenGL hands out column-major
// matrices; the camera converts where it reads them.)
#include <array>

#include "render3d/vector3.h"

namespace dodari {

struct TMatrix4 {
    std::array<float, 16> m{};

    float& at(int row, int col) { return m[static_cast<std::size_t>(4 * row + col)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(4 * row + col)]; }

    friend bool operator==(const TMatrix4&, const TMatrix4&) = default;
};

void MatrixIdentity(TMatrix4& m);
TMatrix4 MatrixIdentity();
// out[r][c] = sum over k of a[r][k] * b[k][c].
TMatrix4 MatrixMultiply(const TMatrix4& a, const TMatrix4& b);
// The Euler rotation used for object placement and mouse look (angles in radians), in the upper
// 3x3 of an otherwise identity matrix.
TMatrix4 MatrixFromEuler(const TVector3& angles);
// m applied to p as a column vector, translation included.
TVector3 MatrixTransformPoint(const TMatrix4& m, const TVector3& p);
// Only the upper 3x3 of m applied to v.
TVector3 MatrixRotateVector(const TMatrix4& m, const TVector3& v);
// origin + R(angles) * v.
TVector3 RotateAroundOrigin(const TVector3& angles, const TVector3& v, const TVector3& origin);

} // namespace dodari
