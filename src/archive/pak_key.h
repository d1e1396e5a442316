#pragma once
// The fixed key that scrambles every archive's directory table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace dodari {

inline constexpr std::size_t kPakKeySize = 118;

// The 118 key bytes (no terminating zero takes part).
const std::array<std::uint8_t, kPakKeySize>& pakKey();

// XORs byte i of the table with key byte (i mod 118). The index always starts at 0 with the
// table's first byte, so the same call scrambles and unscrambles a whole table.
void scramblePakTable(std::span<std::uint8_t> table);

} // namespace dodari
