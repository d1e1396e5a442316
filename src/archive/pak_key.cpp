/*
 * Builds the table key at compile time from the characters of a fixed text, then XORs directory
 * tables with it in place.
 */
#include "archive/pak_key.h"

#include <algorithm>

#include <string_view>

namespace dodari {

namespace {
constexpr std::string_view kKeyText =
    "UKVFTSVHYZXC10UEJR0QJATM70VWFQXAGZQJHQYWF8BPXFUP82OZA4JXNARC2FEWOCWFGWDQL6B5ZE27AKXE7GMJWK8L8HSUKO7MJ3AJFNBYEZ22V6J9AA";
static_assert(kKeyText.size() == kPakKeySize);

constexpr std::array<std::uint8_t, kPakKeySize> makeKey()
{
    std::array<std::uint8_t, kPakKeySize> key{};
    for (std::size_t i = 0; i < kPakKeySize; ++i)
        key[i] = static_cast<std::uint8_t>(kKeyText[i]);
    return key;
}

constexpr std::array<std::uint8_t, kPakKeySize> kKey = makeKey();
} // namespace

const std::array<std::uint8_t, kPakKeySize>& pakKey()
{
    return kKey;
}

void scramblePakTable(std::span<std::uint8_t> table)
{
    // Key-sized blocks, so the inner loop has no wrap test and the compiler vectorises it.
    for (std::size_t start = 0; start < table.size(); start += kPakKeySize) {
        // Only the last block can be shorter. A 200-byte table is XORed as bytes 0 to 117, then
        // bytes 118 to 199 with key bytes 0 to 81.
        const std::size_t n = std::min(kPakKeySize, table.size() - start);
        std::uint8_t* block = table.data() + start;
        for (std::size_t i = 0; i < n; ++i)
            block[i] ^= static_cast<std::uint8_t>(kKey[i]);
    }
}

} // namespace dodari
