#pragma once
// How the viewer blends a face of transparency value t, and the alpha it draws it with. Models and
// level faces share the table: t = 0 opaque; t < 0 darkening at -t; 0 < t < 1 "over" at t;
// 1 <= t < 2 additive at t - 1; t >= 2 additive at t - 2; a t that is not a number is drawn with
// alpha 0, which the viewer's alpha test drops. glTF has only "over" blending, so the exporters write
// BLEND at that alpha and name the viewer's blend in the material's extras.
#include <cmath>

namespace dodari {

struct FaceBlend {
    const char* mode; // "opaque", "darken", "alpha", "additive"
    float alpha;
};

inline FaceBlend BlendForTransparency(float t)
{
    if (std::isnan(t))
        return {"alpha", 0.0f}; // as the viewer: not drawn, rather than drawn opaque
    if (t == 0.0f || !std::isfinite(t))
        return {"opaque", 1.0f};
    if (t < 0.0f)
        return {"darken", -t};
    if (t < 1.0f)
        return {"alpha", t};
    if (t < 2.0f)
        return {"additive", t - 1.0f};
    return {"additive", t - 2.0f};
}

} // namespace dodari
