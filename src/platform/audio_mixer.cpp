/*
 * Mixes 16-bit stereo voices into one SDL audio device shared by reference-counted users. The
 * first acquire opens the device, falling back to SDL's dummy driver so sound calls keep working
 * silently; the last release closes it. SDL's callback runs mix on the audio thread, summing each
 * playing voice and clamping to 16 bits. Every voice call takes the control mutex and then the
 * device lock, so the callback never sees a voice halfway through a change.
 */
#include "platform/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

namespace dodari {
namespace {

constexpr Uint16 kDeviceBufferFrames = 1024; // about 23 ms at 44.1 kHz

// Holds the device lock for one scope; a closed device (id 0) needs none.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device)
    {
        if (device_ != 0)
            SDL_LockAudioDevice(device_);
    }
    ~DeviceLock()
    {
        if (device_ != 0)
            SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

} // namespace

AudioMixer& AudioMixer::instance()
{
    // A function-local static: one mixer for the whole program, made on first use.
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::~AudioMixer()
{
    // A program that ends with the output still open must stop the audio thread before the voices
    // it reads go away.
    if (users_ > 0)
        closeDevice();
}

void SDLCALL AudioMixer::callback(void* self, Uint8* stream, int length)
{
    auto* mixer = static_cast<AudioMixer*>(self);
    // length is in bytes and a stereo frame is two 16-bit samples, so 4096 bytes is 1024 frames.
    mixer->mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 4);
}

void AudioMixer::mix(std::int16_t* out, std::size_t frames)
{
    const std::size_t count = frames * 2;
    // Voices are summed here first and brought into 16 bits only after all are added.
    accumulator_.assign(count, 0);
    for (Voice& voice : voices_) {
        if (!voice.inUse || !voice.playing || !voice.sound)
            continue;
        const std::vector<std::int16_t>& samples = voice.sound->samples;
        const std::size_t total = voice.sound->frames();
        // Frames left to play, capped by the request; min(voice.frame, total) keeps the
        // subtraction from wrapping. With total 1000, frame 900 and 1024 requested, take is 100
        // and the rest of the buffer gets nothing from this voice.
        const std::size_t take = std::min(frames, total - std::min(voice.frame, total));
        const std::int16_t* from = samples.data() + voice.frame * 2;
        for (std::size_t i = 0; i < take * 2; ++i)
            accumulator_[i] += from[i];
        voice.frame += take;
        // A finished voice keeps frame at its end, so start refuses it until setFrame moves it
        // back.
        if (voice.frame >= total)
            voice.playing = false;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(accumulator_[i], -32768, 32767));
}

bool AudioMixer::openDevice(int rate, std::string& reason)
{
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    want.callback = &AudioMixer::callback;
    want.userdata = this;
    // With this capacity the assign in mix does not reallocate for buffers up to four times the
    // requested size.
    accumulator_.reserve(static_cast<std::size_t>(kDeviceBufferFrames) * 2 * 4);
    // No changes allowed: SDL converts to whatever the hardware wants, and the mixer's format stays
    // the one the sounds were decoded to.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        reason = SDL_GetError();
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name != nullptr ? name : "";
    rate_ = rate;
    // Unpausing starts the callbacks; before this the device is silent.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool AudioMixer::acquire(int rate, std::string* error)
{
    std::lock_guard lock(control_);
    // Later users only add a count; their rate is ignored and the open device's rate stays.
    if (users_ > 0) {
        ++users_;
        return true;
    }
    if (rate <= 0) {
        if (error != nullptr)
            *error = "invalid output rate " + std::to_string(rate);
        return false;
    }

    std::string reason;
    bool opened = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        initialisedAsSubsystem_ = true;
        opened = openDevice(rate, reason);
        const char* current = SDL_GetCurrentAudioDriver();
        const std::string tried = current != nullptr ? current : "";
        if (!opened) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            initialisedAsSubsystem_ = false;
            // When the driver that failed was already the dummy one, falling back to it cannot
            // help, so acquire fails.
            if (tried == "dummy") {
                if (error != nullptr)
                    *error = reason;
                return false;
            }
            std::cerr << "Warning: no audio output could be opened with the \""
                      << (tried.empty() ? "default" : tried) << "\" driver (" << reason
                      << "); sounds play silently\n";
        }
    } else {
        reason = SDL_GetError();
        const char* env = SDL_getenv("SDL_AUDIODRIVER");
        std::cerr << "Warning: the audio driver \"" << (env != nullptr ? env : "default")
                  << "\" cannot be used (" << reason << "); sounds play silently\n";
    }

    if (!opened) {
        // The subsystem picks its driver from SDL_AUDIODRIVER; the fallback must name its own.
        if (SDL_AudioInit("dummy") != 0 || !openDevice(rate, reason)) {
            reason = SDL_GetError();
            SDL_AudioQuit();
            if (error != nullptr)
                *error = reason;
            return false;
        }
    }
    // The count becomes 1 only once some device, real or dummy, is open.
    users_ = 1;
    return true;
}

void AudioMixer::closeDevice()
{
    if (device_ != 0) {
        // Closing the device stops the callback before the voices it reads are cleared.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    voices_.clear();
    // Audio is shut down the same way it was started: as a subsystem or by SDL_AudioInit.
    if (initialisedAsSubsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_AudioQuit();
    initialisedAsSubsystem_ = false;
    rate_ = 0;
    driver_.clear();
}

void AudioMixer::release()
{
    std::lock_guard lock(control_);
    // A release without a matching acquire is ignored, so the count never goes below zero.
    if (users_ == 0)
        return;
    if (--users_ == 0)
        closeDevice();
}

bool AudioMixer::isOpen() const
{
    std::lock_guard lock(control_);
    return users_ > 0;
}

int AudioMixer::rate() const
{
    std::lock_guard lock(control_);
    return rate_;
}

std::string AudioMixer::driver() const
{
    std::lock_guard lock(control_);
    return driver_;
}

AudioMixer::Voice* AudioMixer::voiceAt(int voice)
{
    // Null for an index out of range or a free slot; callers already hold both locks.
    if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size() || !voices_[voice].inUse)
        return nullptr;
    return &voices_[voice];
}

const AudioMixer::Voice* AudioMixer::voiceAt(int voice) const
{
    return const_cast<AudioMixer*>(this)->voiceAt(voice);
}

int AudioMixer::addVoice()
{
    std::lock_guard lock(control_);
    // No voices exist without an open output; -1 tells the caller so.
    if (users_ == 0)
        return -1;
    DeviceLock device(device_);
    // Free slots are reused, so the vector never shrinks and other voices keep their indices.
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].inUse) {
            voices_[i] = Voice{};
            voices_[i].inUse = true;
            return static_cast<int>(i);
        }
    }
    voices_.push_back(Voice{});
    voices_.back().inUse = true;
    return static_cast<int>(voices_.size() - 1);
}

void AudioMixer::removeVoice(int voice)
{
    std::lock_guard lock(control_);
    DeviceLock device(device_);
    if (Voice* v = voiceAt(voice))
        *v = Voice{};
}

void AudioMixer::setSound(int voice, std::shared_ptr<const PcmSound> sound)
{
    std::shared_ptr<const PcmSound> previous; // freed outside the device lock
    std::lock_guard lock(control_);
    DeviceLock device(device_);
    if (Voice* v = voiceAt(voice)) {
        previous = std::move(v->sound);
        v->sound = std::move(sound);
        v->playing = false;
        v->frame = 0;
    }
}

std::shared_ptr<const PcmSound> AudioMixer::sound(int voice) const
{
    std::lock_guard lock(control_);
    DeviceLock device(device_);
    const Voice* v = voiceAt(voice);
    return v != nullptr ? v->sound : nullptr;
}

void AudioMixer::start(int voice)
{
    std::lock_guard lock(control_);
    DeviceLock device(device_);
    // Only a voice with a sound and frames left starts; a finished one needs setFrame first.
    if (Voice* v = voiceAt(voice); v != nullptr && v->sound && v->frame < v->sound->frames())
        v->playing = true;
}

void AudioMixer::halt(int voice)
{
    std::lock_guard lock(control_);
    DeviceLock device(device_);
    if (Voice* v = voiceAt(voice))
        v->playing = false;
}

void AudioMixer::setFrame(int voice, std::size_t frame)
{
    std::lock_guard lock(control_);
    DeviceLock device(device_);
    if (Voice* v = voiceAt(voice)) {
        const std::size_t total = v->sound ? v->sound->frames() : 0;
        // The frame is capped at the sound's length: 5000 on a 1000-frame sound becomes 1000 and
        // stops the voice.
        v->frame = std::min(frame, total);
        if (v->frame >= total)
            v->playing = false;
    }
}

bool AudioMixer::isPlaying(int voice) const
{
    std::lock_guard lock(control_);
    DeviceLock device(device_);
    const Voice* v = voiceAt(voice);
    return v != nullptr && v->playing;
}

std::size_t AudioMixer::frame(int voice) const
{
    std::lock_guard lock(control_);
    DeviceLock device(device_);
    const Voice* v = voiceAt(voice);
    return v != nullptr ? v->frame : 0;
}

} // namespace dodari
