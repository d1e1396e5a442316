#pragma once
// How a face's transparency value t is drawn: the blend factors and the colour (alpha) for each
// range of t. Immediate drawing and batches differ only for 1 <= t < 2.
#include <cstdint>

namespace dodari {

enum class TBlendForm : std::uint8_t { Immediate, Batch };

struct TTransparencyBlend {
    std::uint32_t source = 0;      // GL blend factor
    std::uint32_t destination = 0; // GL blend factor
    float alpha = 1.0f;            // the colour is (1, 1, 1, alpha)
};

// For t != 0. A value that is not a number gets alpha 0, so the alpha test drops the face
// instead of handing OpenGL an undefined colour.
TTransparencyBlend TransparencyBlend(float t, TBlendForm form);

// Sets the blend function and the colour for t (needs a current context).
void ApplyTransparency(float t, TBlendForm form);

// Start value of the "blend state last set" that the renderers compare each translucent face
// with: no real face carries it, so the first one always sets its state.
inline constexpr float NoTransparencySet = 123456.0f;

} // namespace dodari
