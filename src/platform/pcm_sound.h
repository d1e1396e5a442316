#pragma once
// A decoded sound in the mixer's format: signed 16-bit, two interleaved channels, at the output
// rate. Sounds are decoded once, when they are loaded, so mixing is a plain sum.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dodari {

struct PcmSound {
    int rate = 0;                      // frames per second
    std::vector<std::int16_t> samples; // left, right, left, right ...

    std::size_t frames() const { return samples.size() / 2; }
    // Duration of the first `frame` frames in whole milliseconds (rounded down).
    std::int64_t millisecondsAt(std::size_t frame) const;
    // The frame that `ms` milliseconds fall on, clamped to [0, frames()].
    std::size_t frameAt(std::int64_t ms) const;
};

// Decodes the image of a WAV file (PCM 8/16/24/32-bit, float, IMA and MS ADPCM, A-law, mu-law; any
// channel count SDL converts) into 16-bit stereo at `rate`. Throws std::runtime_error with the reason
// when the bytes are not a WAV sound that can be decoded.
PcmSound decodeWav(const void* data, std::size_t size, int rate);

} // namespace dodari
