/*
 * Checks decodeWav, which turns a WAV image in memory into a PcmSound of interleaved 16-bit stereo
 * samples at a requested rate, and PcmSound's conversions between frame numbers and milliseconds.
 * The test WAVs come from test::makeWav and test::constantWav. The chunk-size test patches the
 * little-endian size fields of the canonical 44-byte header and installs SdlAllocationProbe to
 * check that SDL never allocates 1 MiB or more at once.
 */
#include "platform/pcm_sound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform_test_support.h"

namespace dodari {
namespace {

TEST(DecodeWav, ConvertsEveryPcmLayoutToStereoAtTheOutputRate)
{
    struct Case {
        const char* name;
        int rate;
        int channels;
        int bits;
        int left;   // sample value in the file's format
        int right;
        int expectLeft; // expected 16-bit value
        int expectRight;
    };
    // 8-bit WAV samples are unsigned around 0x80, so 0xC0 is 0x40 above silence, and scaling by
    // 256 gives 0x4000. Mono samples are copied to both channels.
    const Case cases[] = {
        {"8-bit mono 11025", 11025, 1, 8, 0xC0, 0xC0, 0x4000, 0x4000},
        {"16-bit mono 22050", 22050, 1, 16, -12000, -12000, -12000, -12000},
        {"16-bit stereo 44100", 44100, 2, 16, 3000, -7000, 3000, -7000},
        {"16-bit stereo 48000", 48000, 2, 16, 1000, 2000, 1000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> samples;
        for (int i = 0; i < c.rate / 2; ++i) { // half a second
            samples.push_back(c.left);
            if (c.channels == 2)
                samples.push_back(c.right);
        }
        const std::string wav = test::makeWav(c.rate, c.channels, c.bits, samples);
        // Every case is converted to 44100.
        const PcmSound sound = decodeWav(wav.data(), wav.size(), 44100);
        EXPECT_EQ(sound.rate, 44100);
        // Half a second at 44100 is 22050 frames, and the conversion may be off by up to 1 %.
        EXPECT_NEAR(static_cast<double>(sound.frames()), 22050.0, 22050.0 * 0.01);
        const std::size_t middle = sound.frames() / 2;
        // samples interleaves left and right, so frame n sits at 2n and 2n+1. The middle frame is
        // away from both ends of the sound.
        EXPECT_NEAR(sound.samples[2 * middle], c.expectLeft, 64);
        EXPECT_NEAR(sound.samples[2 * middle + 1], c.expectRight, 64);
        EXPECT_EQ(sound.millisecondsAt(sound.frames()), static_cast<std::int64_t>(sound.frames() * 1000 / 44100));
    }
}

TEST(DecodeWav, RejectsWhatIsNotAWavSound)
{
    const std::string good = test::constantWav(100, 1000);
    const std::string cases[] = {
        std::string(),
        std::string("RIFF"),
        std::string("not a sound at all, just text in a file"),
        good.substr(0, 30),                          // cut inside the format chunk
        std::string("RIFF\x04\0\0\0WAVE", 12),        // no chunks
        good.substr(0, 20) + std::string(2, '\x7F') + good.substr(22), // unknown encoding
    };
    for (const std::string& bytes : cases) {
        EXPECT_THROW(decodeWav(bytes.data(), bytes.size(), 44100), std::runtime_error) << bytes.size();
    }
    // An output rate of 0 is refused.
    EXPECT_THROW(decodeWav(good.data(), good.size(), 0), std::runtime_error);
}

// The largest single allocation SDL asks for while the probe is installed.
struct SdlAllocationProbe {
    // This saves SDL's current allocators and routes malloc, calloc and realloc through note. The
    // lambdas capture nothing, so they convert to the plain function pointers SDL takes, which is
    // why everything they use is static. largest is reset, so each probe measures only its own
    // case.
    SdlAllocationProbe()
    {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        largest = 0;
        SDL_SetMemoryFunctions(
            [](std::size_t n) { return note(n), malloc_(n); },
            [](std::size_t count, std::size_t n) { return note(count * n), calloc_(count, n); },
            [](void* p, std::size_t n) { return note(n), realloc_(p, n); }, free_);
    }
    // Puts the saved allocators back; free was never replaced.
    ~SdlAllocationProbe() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    static void note(std::size_t n) { largest = std::max(largest, n); }

    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline std::size_t largest = 0;
};

// Writes v as four little-endian bytes starting at offset at, overwriting bytes the string already
// holds.
void storeLe32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// A chunk that claims more bytes than the file holds is read as far as the bytes go: a cut-off
// sound plays what it holds, and no size field makes the loader ask for more memory than that.
TEST(DecodeWav, ChunkSizesBeyondTheBytesPresentAreCutToThem)
{
    const std::string good = test::constantWav(100, 1000); // 2205 frames of 16-bit mono at 22050
    // These are the offsets of the format and data chunk size fields in the 44-byte header.
    constexpr std::size_t kFmtSize = 16, kDataSize = 40;
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t frames; // 0: not a sound
    };
    std::string hugeData = good;
    storeLe32(hugeData, kDataSize, 0xFFFFFEE4u);
    std::string longerData = good;
    // The claimed size equals the whole file, which is still more than the data after the header.
    storeLe32(longerData, kDataSize, static_cast<std::uint32_t>(good.size()));
    // Dropping the last byte leaves only half of the final 16-bit sample.
    std::string oddData = good.substr(0, good.size() - 1); // half a sample missing
    storeLe32(oddData, kDataSize, 0x7FFFFFFFu);
    std::string hugeFormat = good;
    storeLe32(hugeFormat, kFmtSize, 0xFFFFFF00u);
    // SDL also reads an image that lacks its RIFF header and starts at "WAVE".
    std::string headerless = hugeData.substr(8);
    const Case cases[] = {
        {"intact", good, 2205},
        {"data chunk claiming 0xFFFFFEE4 bytes", hugeData, 2205},
        {"data chunk claiming more than the file", longerData, 2205},
        {"file cut after 1000 samples", good.substr(0, 44 + 2000), 1000},
        {"data chunk claiming 2 GiB, cut inside a sample", oddData, 2204},
        {"format chunk claiming 4 GiB", hugeFormat, 0},
        {"no RIFF header, data chunk claiming 0xFFFFFEE4 bytes", headerless, 2205},
    };
    for (const Case& c : cases) {
        SdlAllocationProbe probe;
        if (c.frames == 0) {
            EXPECT_THROW(decodeWav(c.bytes.data(), c.bytes.size(), 22050), std::runtime_error) << c.what;
        } else {
            // Decoding at 22050, the file's own rate, makes the frame count equal the sample
            // count.
            const PcmSound sound = decodeWav(c.bytes.data(), c.bytes.size(), 22050);
            EXPECT_EQ(sound.frames(), c.frames) << c.what;
            ASSERT_GT(sound.frames(), 0u) << c.what;
            // The last frame must be a real sample, not zero filler from a size that reached too
            // far.
            EXPECT_NEAR(sound.samples.back(), 1000, 8) << c.what;
        }
        EXPECT_LT(SdlAllocationProbe::largest, std::size_t(1) << 20) << c.what;
    }
}

TEST(PcmSound, ConvertsBetweenFramesAndMilliseconds)
{
    PcmSound sound;
    sound.rate = 44100;
    // The vector holds 44100 frames a second, times two channels, times two seconds, and frames()
    // counts the pairs.
    sound.samples.resize(44100 * 2 * 2); // two seconds
    EXPECT_EQ(sound.millisecondsAt(sound.frames()), 2000);
    // 1000 ms is 44100 frames, a negative time clamps to 0, and a time past the end clamps to the
    // frame count.
    EXPECT_EQ(sound.frameAt(1000), 44100u);
    EXPECT_EQ(sound.frameAt(-5), 0u);
    EXPECT_EQ(sound.frameAt(999999), sound.frames());
}

} // namespace
} // namespace dodari
