#pragma once
// The engine's axes as glTF's. The game's models and the viewer's camera work in a right-handed
// frame with y growing downwards and the characters facing -z; glTF is right-handed with +y up and
// models facing +z. A half turn about x maps one onto the other: (x, y, z) -> (x, -y, -z). Being
// a rotation it keeps handedness, face winding and every angle, so rotations map by turning
// their axis the same way: (w, x, y, z) -> (w, x, -y, -z).
#include <array>

#include "render3d/quaternion.h"
#include "render3d/vector3.h"

namespace dodari::gltf_axes {

inline std::array<float, 3> Point(const TVector3& p, float scale = 1.0f)
{
    return {p.x * scale, -p.y * scale, -p.z * scale};
}

// glTF stores quaternions as x, y, z, w.
inline std::array<float, 4> Rotation(const TQuaternion& q)
{
    return {q.x, -q.y, -q.z, q.w};
}

} // namespace dodari::gltf_axes
