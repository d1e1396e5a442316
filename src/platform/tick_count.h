#pragma once
// The system tick counter the animation clock runs on: milliseconds of a monotonic clock, in 32
// bits, so it wraps after about 49.7 days exactly like the counter the animation code was written
// for. Differences of two readings stay correct across the wrap when taken in unsigned arithmetic.
#include <cstdint>

namespace dodari {

std::uint32_t GetTickCount();

} // namespace dodari
