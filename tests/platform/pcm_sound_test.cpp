#include "platform/pcm_sound.h"

#include <gtest/gtest.h>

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
        const PcmSound sound = decodeWav(wav.data(), wav.size(), 44100);
        EXPECT_EQ(sound.rate, 44100);
        EXPECT_NEAR(static_cast<double>(sound.frames()), 22050.0, 22050.0 * 0.01);
        const std::size_t middle = sound.frames() / 2;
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
    EXPECT_THROW(decodeWav(good.data(), good.size(), 0), std::runtime_error);
}

TEST(PcmSound, ConvertsBetweenFramesAndMilliseconds)
{
    PcmSound sound;
    sound.rate = 44100;
    sound.samples.resize(44100 * 2 * 2); // two seconds
    EXPECT_EQ(sound.millisecondsAt(sound.frames()), 2000);
    EXPECT_EQ(sound.frameAt(1000), 44100u);
    EXPECT_EQ(sound.frameAt(-5), 0u);
    EXPECT_EQ(sound.frameAt(999999), sound.frames());
}

} // namespace
} // namespace dodari
