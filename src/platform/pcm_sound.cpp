#include "platform/pcm_sound.h"

#include <SDL.h>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace dodari {
namespace {

// Linear interpolation between neighbouring frames; enough for the short effect sounds and speech
// the game ships, and exact for a constant signal.
std::vector<std::int16_t> resampleStereo(const std::vector<std::int16_t>& in, int fromRate, int toRate)
{
    if (fromRate == toRate || in.empty())
        return in;
    const std::uint64_t inFrames = in.size() / 2;
    const std::uint64_t outFrames = inFrames * static_cast<std::uint64_t>(toRate) / static_cast<std::uint64_t>(fromRate);
    std::vector<std::int16_t> out(static_cast<std::size_t>(outFrames) * 2);
    for (std::uint64_t j = 0; j < outFrames; ++j) {
        // Source position j * from / to: whole frame i and a 16-bit fraction.
        const std::uint64_t scaled = j * static_cast<std::uint64_t>(fromRate);
        const std::uint64_t i = scaled / static_cast<std::uint64_t>(toRate);
        const auto frac = static_cast<std::int64_t>((scaled % static_cast<std::uint64_t>(toRate)) * 65536
                                                    / static_cast<std::uint64_t>(toRate));
        const std::uint64_t next = i + 1 < inFrames ? i + 1 : i;
        for (int c = 0; c < 2; ++c) {
            const std::int64_t a = in[static_cast<std::size_t>(i * 2 + c)];
            const std::int64_t b = in[static_cast<std::size_t>(next * 2 + c)];
            out[static_cast<std::size_t>(j * 2 + c)] = static_cast<std::int16_t>(a + (((b - a) * frac) >> 16));
        }
    }
    return out;
}

std::uint32_t loadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// SDL's WAV loader allocates what the format and data chunks claim before it reads them, so a
// cut-off file or a hostile size field (0xFFFFFEE4) makes it ask for up to 4 GiB. The first chunk
// that claims more bytes than the image holds is the last one present: its size is cut to the bytes
// present, in a copy, so a truncated sound plays what it holds. Returns an empty vector when every
// chunk fits (or the bytes are no RIFF WAVE image, which SDL rejects by itself).
std::vector<std::uint8_t> chunksCutToTheBytesPresent(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kRiffHeader = 12; // "RIFF", size, "WAVE"
    constexpr std::size_t kChunkHeader = 8; // id, size
    // SDL also takes an image whose RIFF header is missing and that starts at "WAVE".
    std::size_t pos = 0;
    if (size >= kRiffHeader && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        pos = kRiffHeader;
    else if (size >= 4 && std::memcmp(data, "WAVE", 4) == 0)
        pos = 4;
    else
        return {};
    while (size - pos >= kChunkHeader) {
        const std::uint64_t claimed = loadLe32(data + pos + 4);
        const std::size_t present = size - pos - kChunkHeader;
        if (claimed > present) {
            std::vector<std::uint8_t> copy(data, data + size);
            const auto cut = static_cast<std::uint32_t>(present);
            for (int i = 0; i < 4; ++i)
                copy[pos + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(cut >> (8 * i));
            return copy;
        }
        pos += kChunkHeader + static_cast<std::size_t>(claimed) + (claimed & 1); // chunks are padded to even sizes
        if (pos > size)
            break;
    }
    return {};
}

} // namespace

std::int64_t PcmSound::millisecondsAt(std::size_t frame) const
{
    if (rate <= 0)
        return 0;
    return static_cast<std::int64_t>(frame) * 1000 / rate;
}

std::size_t PcmSound::frameAt(std::int64_t ms) const
{
    if (ms <= 0 || rate <= 0)
        return 0;
    const auto frame = static_cast<std::size_t>(ms * rate / 1000);
    return frame > frames() ? frames() : frame;
}

PcmSound decodeWav(const void* data, std::size_t size, int rate)
{
    if (rate <= 0)
        throw std::runtime_error("invalid output rate " + std::to_string(rate));
    if (data == nullptr || size == 0)
        throw std::runtime_error("the sound data are empty");
    if (size > static_cast<std::size_t>(INT_MAX))
        throw std::runtime_error("the sound data are too large");

    const std::vector<std::uint8_t> cut = chunksCutToTheBytesPresent(static_cast<const std::uint8_t*>(data), size);
    if (!cut.empty())
        data = cut.data();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr)
        throw std::runtime_error(SDL_GetError());
    SDL_AudioSpec wavFormat{};
    Uint8* raw = nullptr;
    Uint32 rawLength = 0;
    if (SDL_LoadWAV_RW(rw, 1, &wavFormat, &raw, &rawLength) == nullptr)
        throw std::runtime_error(std::string("not a readable WAV sound (") + SDL_GetError() + ")");
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(raw, SDL_FreeWAV);

    // SDL converts the sample format and channel count at the file's own rate; the rate change is
    // done here, since SDL's resampling stream drops the tail of a sound when flushed.
    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> stream(
        SDL_NewAudioStream(wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, 2, wavFormat.freq), SDL_FreeAudioStream);
    if (!stream)
        throw std::runtime_error(std::string("cannot convert this WAV sound (") + SDL_GetError() + ")");
    if (rawLength > 0 && SDL_AudioStreamPut(stream.get(), raw, static_cast<int>(rawLength)) != 0)
        throw std::runtime_error(std::string("cannot convert this WAV sound (") + SDL_GetError() + ")");
    if (SDL_AudioStreamFlush(stream.get()) != 0)
        throw std::runtime_error(std::string("cannot convert this WAV sound (") + SDL_GetError() + ")");

    std::vector<std::int16_t> source(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream.get())) / 2);
    const int got = source.empty() ? 0
                                   : SDL_AudioStreamGet(stream.get(), source.data(),
                                                        static_cast<int>(source.size() * 2));
    if (got < 0)
        throw std::runtime_error(std::string("cannot convert this WAV sound (") + SDL_GetError() + ")");
    source.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t) / 2 * 2);

    PcmSound sound;
    sound.rate = rate;
    sound.samples = resampleStereo(source, wavFormat.freq, rate);
    return sound;
}

} // namespace dodari
