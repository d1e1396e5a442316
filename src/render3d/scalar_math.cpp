/*
 * Computes sine and cosine in double precision before narrowing to float, and splits a 24-bit
 * colour into red, green and blue bytes.
 */
#include "render3d/scalar_math.h"

#include <cmath>

namespace dodari {

SinCosPair SinCos(float radians)
{
    const double a = radians;
    return {static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))};
}

TRgbBytes SplitColour(std::uint32_t colour)
{
    return {static_cast<std::uint8_t>(colour & 255u), static_cast<std::uint8_t>((colour >> 8) & 255u),
            static_cast<std::uint8_t>((colour >> 16) & 255u)};
}

} // namespace dodari
