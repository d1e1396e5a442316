#include "archive/pak_key.h"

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
    std::size_t k = 0;
    for (auto& byte : table) {
        byte ^= kKey[k];
        if (++k == kPakKeySize)
            k = 0;
    }
}

} // namespace dodari
