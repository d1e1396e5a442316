/*
 * Checks the WAV fixtures. writeWav must produce a 44-byte 16-bit PCM header followed by the
 * samples in little-endian order, and must refuse layouts that do not fit. makeTone must give a
 * sine of the requested length, frequency and peak level. u32 and u16 read little-endian fields
 * straight from the byte vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "fixtures/wav_writer.h"

namespace dodari::fixtures {
namespace {

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The top byte is widened to 32 bits first; shifted as an int, a byte of 0x80 or more would
    // reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

unsigned u16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8;
}

TEST(WavWriter, WritesPcm16Headers)
{
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 258};
    // Six samples in two channels make 3 frames and 12 data bytes, so the file is 56 bytes.
    const auto file = writeWav(samples, 22050, 2);
    ASSERT_EQ(file.size(), 44u + 12u);
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own 8 bytes: the "RIFF" tag and the size field.
    EXPECT_EQ(u32(file, 4), file.size() - 8);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(file, 16), 16u);
    EXPECT_EQ(u16(file, 20), 1u);       // PCM
    EXPECT_EQ(u16(file, 22), 2u);       // channels
    EXPECT_EQ(u32(file, 24), 22050u);   // rate
    EXPECT_EQ(u32(file, 28), 22050u * 4); // bytes per second
    EXPECT_EQ(u16(file, 32), 4u);       // block align
    EXPECT_EQ(u16(file, 34), 16u);      // bits
    EXPECT_EQ(std::memcmp(file.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(file, 40), 12u);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(u16(file, 44 + 2 * i)), samples[i]) << i;
}

TEST(WavWriter, RefusesBadLayouts)
{
    // Three samples cannot be split into two channels; a zero rate or zero channels also throws.
    EXPECT_THROW(writeWav({1, 2, 3}, 44100, 2), std::invalid_argument);
    EXPECT_THROW(writeWav({}, 0, 1), std::invalid_argument);
    EXPECT_THROW(writeWav({}, 8000, 0), std::invalid_argument);
}

TEST(WavWriter, ToneHasTheAskedLengthPitchAndLevel)
{
    // As the checks below read it: 441 Hz for half a second at 44100 Hz, in two channels, at a
    // quarter of full scale.
    const auto tone = makeTone(441.0, 0.5, 44100, 2, 0.25);
    ASSERT_EQ(tone.size(), 44100u); // 22050 frames of 2 samples
    for (std::size_t i = 0; i < tone.size(); i += 2)
        ASSERT_EQ(tone[i], tone[i + 1]);
    const auto [lo, hi] = std::minmax_element(tone.begin(), tone.end());
    EXPECT_NEAR(*hi, 0.25 * 32767, 2);
    EXPECT_NEAR(*lo, -0.25 * 32767, 2);
    // 441 Hz at 44100 Hz: one period is 100 frames, so 220 or 221 rising zero crossings in half a second.
    int crossings = 0;
    // Only the first channel is scanned, one frame at a time.
    for (std::size_t i = 2; i < tone.size(); i += 2)
        if (tone[i - 2] < 0 && tone[i] >= 0)
            ++crossings;
    EXPECT_GE(crossings, 219);
    EXPECT_LE(crossings, 221);
}

} // namespace
} // namespace dodari::fixtures
