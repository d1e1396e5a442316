#pragma once
// Audio tests run on SDL's silent "dummy" driver, or on its "disk" driver when they check what was
// really played: the disk driver writes the mixed output (16-bit stereo at the output rate) to a
// file at the pace of a real device.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/sound_library.h"
#include "platform_test_support.h"

namespace dodari::test {

class AudioTest : public testing::Test {
protected:
    void TearDown() override
    {
        FSOUND_Close();
        EXPECT_FALSE(AudioMixer::instance().isOpen()) << "a test left the audio output open";
    }
    ScopedEnv driver{"SDL_AUDIODRIVER", std::string("dummy")};
};

// Frames of a disk-driver output file whose both channels are within `tolerance` of `value`.
inline std::size_t framesNear(const std::string& raw, int value, int tolerance = 64)
{
    std::size_t count = 0;
    const std::size_t frames = raw.size() / 4;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto at = [&](std::size_t byte) {
            return static_cast<std::int16_t>(static_cast<unsigned char>(raw[byte])
                                             | (static_cast<unsigned char>(raw[byte + 1]) << 8));
        };
        const int left = at(4 * i);
        const int right = at(4 * i + 2);
        if (std::abs(left - value) <= tolerance && std::abs(right - value) <= tolerance)
            ++count;
    }
    return count;
}

} // namespace dodari::test
