#include "platform/pcm_sound.h"

#include <SDL.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

namespace dodari {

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

    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr)
        throw std::runtime_error(SDL_GetError());
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 rawLength = 0;
    if (SDL_LoadWAV_RW(rw, 1, &spec, &raw, &rawLength) == nullptr)
        throw std::runtime_error(std::string("not a readable WAV sound (") + SDL_GetError() + ")");
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(raw, SDL_FreeWAV);

    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> stream(
        SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, rate), SDL_FreeAudioStream);
    if (!stream)
        throw std::runtime_error(std::string("cannot convert this WAV sound (") + SDL_GetError() + ")");
    if (rawLength > 0 && SDL_AudioStreamPut(stream.get(), raw, static_cast<int>(rawLength)) != 0)
        throw std::runtime_error(std::string("cannot convert this WAV sound (") + SDL_GetError() + ")");
    if (SDL_AudioStreamFlush(stream.get()) != 0)
        throw std::runtime_error(std::string("cannot convert this WAV sound (") + SDL_GetError() + ")");

    PcmSound sound;
    sound.rate = rate;
    const int available = SDL_AudioStreamAvailable(stream.get());
    sound.samples.resize(static_cast<std::size_t>(available) / sizeof(std::int16_t));
    const int got = available > 0 ? SDL_AudioStreamGet(stream.get(), sound.samples.data(), available) : 0;
    if (got < 0)
        throw std::runtime_error(std::string("cannot convert this WAV sound (") + SDL_GetError() + ")");
    sound.samples.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t) / 2 * 2);
    return sound;
}

} // namespace dodari
