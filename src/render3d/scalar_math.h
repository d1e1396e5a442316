#pragma once
// Scalar helpers shared by the geometry code.
#include <cstdint>

namespace dodari {

// File units to view units: model positions, level geometry and animation translations are
// multiplied by it when prepared.
inline constexpr float WorldScale = 0.0078125f; // 1/128

inline constexpr double Pi = 3.14159265358979323846;

inline constexpr float DegToRad(float degrees) { return static_cast<float>(degrees * (Pi / 180.0)); }

struct SinCosPair {
    float sin = 0.0f;
    float cos = 1.0f;
};

SinCosPair SinCos(float radians);

struct TRgbBytes {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// A 24-bit system colour (red in the low byte) split into its bytes.
TRgbBytes SplitColour(std::uint32_t colour);

} // namespace dodari
