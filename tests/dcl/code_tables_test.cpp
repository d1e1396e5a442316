// The fixed code tables against codes worked out by hand from the canonical inverted-code rule,
// and the decode tables against the code tables.
#include "dcl/code_tables.h"

#include <gtest/gtest.h>

using namespace dcl::detail;

namespace {

template <std::size_t N>
double kraftSum(const std::array<std::uint8_t, N>& lengths)
{
    double sum = 0;
    for (auto l : lengths)
        sum += 1.0 / double(1u << l);
    return sum;
}

} // namespace

TEST(CodeTables, EveryCodeIsComplete)
{
    EXPECT_DOUBLE_EQ(kraftSum(kLenCodeLength), 1.0);
    EXPECT_DOUBLE_EQ(kraftSum(kDistCodeLength), 1.0);
    EXPECT_DOUBLE_EQ(kraftSum(kLitCodeLength), 1.0);
}

TEST(CodeTables, LengthCodes)
{
    // Stream-order values: 3 is "11" (length 3, the shortest code), 2 is "101", 264+ is seven zeros.
    const std::array<std::uint16_t, 16> expected = {0x05, 0x03, 0x01, 0x06, 0x0A, 0x02, 0x0C, 0x14,
                                                    0x04, 0x18, 0x08, 0x30, 0x10, 0x20, 0x40, 0x00};
    EXPECT_EQ(kLenCode, expected);
    EXPECT_EQ(kLenBase[15] + (1u << kLenExtra[15]) - 1, kEndLength);
    for (unsigned s = 0; s + 1 < 16; ++s)
        EXPECT_EQ(kLenBase[s] + (1u << kLenExtra[s]), kLenBase[s + 1]) << "symbol " << s;
}

TEST(CodeTables, DistanceCodes)
{
    const std::array<std::uint16_t, 64> expected = {
        0x03, 0x0D, 0x05, 0x19, 0x09, 0x11, 0x01, 0x3E, 0x1E, 0x2E, 0x0E, 0x36, 0x16, 0x26, 0x06, 0x3A,
        0x1A, 0x2A, 0x0A, 0x32, 0x12, 0x22, 0x42, 0x02, 0x7C, 0x3C, 0x5C, 0x1C, 0x6C, 0x2C, 0x4C, 0x0C,
        0x74, 0x34, 0x54, 0x14, 0x64, 0x24, 0x44, 0x04, 0x78, 0x38, 0x58, 0x18, 0x68, 0x28, 0x48, 0x08,
        0xF0, 0x70, 0xB0, 0x30, 0xD0, 0x50, 0x90, 0x10, 0xE0, 0x60, 0xA0, 0x20, 0xC0, 0x40, 0x80, 0x00};
    EXPECT_EQ(kDistCode, expected);
}

TEST(CodeTables, AsciiLiteralCodes)
{
    struct Case {
        unsigned symbol, code, length;
    };
    const Case cases[] = {
        {0x00, 0x490, 11}, {0x01, 0xFE0, 12}, {0x02, 0x7E0, 12}, {'\t', 0xB8, 8}, {'\n', 0x62, 7},
        {'\r', 0x22, 7},   {' ', 0x0F, 4},    {'A', 0x31, 6},    {'a', 0x07, 5},  {'e', 0x1B, 5},
        {0xFF, 0x000, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kLitCode[c.symbol], c.code) << "symbol " << c.symbol;
        EXPECT_EQ(kLitCodeLength[c.symbol], c.length) << "symbol " << c.symbol;
    }
    // Letters are cheap, high characters dear: the table is tuned for English text.
    EXPECT_LT(kLitCodeLength['e'], kLitCodeLength['Q']);
    EXPECT_EQ(kLitCodeLength[0x80], 13);
}

TEST(CodeTables, DecodeTablesInvertTheCodes)
{
    for (unsigned s = 0; s < 256; ++s) {
        // Any bits after the code must not change the decoded symbol.
        for (unsigned tail : {0u, 0x1FFFu}) {
            const unsigned index = (kLitCode[s] | (tail << kLitCodeLength[s])) & 0x1FFF;
            EXPECT_EQ(kLitDecode[index] & 0xFF, s);
            EXPECT_EQ(kLitDecode[index] >> 8, kLitCodeLength[s]);
        }
    }
    for (unsigned s = 0; s < 16; ++s) {
        EXPECT_EQ(kLenDecode[kLenCode[s]] & 15, s);
        EXPECT_EQ(kLenDecode[kLenCode[s]] >> 4, kLenCodeLength[s]);
    }
    for (unsigned s = 0; s < 64; ++s) {
        const unsigned index = (kDistCode[s] | (0xFFu << kDistCodeLength[s])) & 0xFF;
        EXPECT_EQ(kDistDecode[index] & 0xFF, s);
        EXPECT_EQ(kDistDecode[index] >> 8, kDistCodeLength[s]);
    }
}

TEST(CodeTables, TokenCosts)
{
    EXPECT_EQ(lengthTokenBits(2), 1u + 3);
    EXPECT_EQ(lengthTokenBits(3), 1u + 2);
    EXPECT_EQ(lengthTokenBits(11), 1u + 5 + 1);
    EXPECT_EQ(lengthTokenBits(518), 1u + 7 + 8);
    EXPECT_EQ(distanceBits(2, 1, 6), 2u + 2);     // high part 0
    EXPECT_EQ(distanceBits(2, 256, 6), 8u + 2);   // high part 63
    EXPECT_EQ(distanceBits(3, 64, 6), 2u + 6);    // high part 0
    EXPECT_EQ(distanceBits(3, 65, 6), 4u + 6);    // high part 1
    EXPECT_EQ(distanceBits(3, 1024, 4), 8u + 4);  // high part 63
}
