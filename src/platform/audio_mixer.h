#pragma once
// The one audio output of the program, shared by the sound library (animation sounds) and the
// media player (the sound view). It owns the SDL audio device and mixes a set of voices into it:
// each voice plays one decoded sound from a frame position, and the position advances only as the
// device consumes samples, so it tells how much has really been played.
//
// The output opens with the first user and closes with the last. When no device can be opened with
// the chosen SDL driver (SDL_AUDIODRIVER when set, else SDL's own choice) the mixer falls back to
// SDL's silent "dummy" driver and writes one warning line on stderr, so the program also runs on
// machines without sound.
//
// Threading: the control calls are made from the program's thread; the device's callback runs on
// SDL's audio thread and every voice change happens under the device lock.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL_audio.h>

#include "platform/pcm_sound.h"

namespace dodari {

class AudioMixer {
public:
    static AudioMixer& instance();

    // Opens the output at `rate` frames per second if it is closed, or joins the open output (whose
    // rate then stays). Returns false and sets `error` when even the fallback cannot be opened.
    bool acquire(int rate, std::string* error = nullptr);
    // Leaves the output; the last user closes the device and forgets every voice.
    void release();

    bool isOpen() const;
    int rate() const;           // 0 when closed
    std::string driver() const; // the SDL driver in use, "" when closed

    // Voices exist only while the output is open; ids are small non-negative integers.
    int addVoice();
    void removeVoice(int voice);
    // Gives the voice a sound (or none), stopped at frame 0.
    void setSound(int voice, std::shared_ptr<const PcmSound> sound);
    std::shared_ptr<const PcmSound> sound(int voice) const;
    void start(int voice);                     // plays from the current frame
    void halt(int voice);                      // stops, keeping the frame
    void setFrame(int voice, std::size_t frame); // clamped to the sound's length
    bool isPlaying(int voice) const;
    std::size_t frame(int voice) const;

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

private:
    struct Voice {
        bool inUse = false;
        bool playing = false;
        std::size_t frame = 0;
        std::shared_ptr<const PcmSound> sound;
    };

    AudioMixer() = default;
    ~AudioMixer();
    static void SDLCALL callback(void* self, Uint8* stream, int length);
    void mix(std::int16_t* out, std::size_t frames);
    bool openDevice(int rate, std::string& reason);
    void closeDevice();
    Voice* voiceAt(int voice);
    const Voice* voiceAt(int voice) const;

    mutable std::mutex control_;
    int users_ = 0;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    std::string driver_;
    bool initialisedAsSubsystem_ = false;
    std::vector<Voice> voices_;  // changed under the device lock
    std::vector<std::int32_t> accumulator_;
};

} // namespace dodari
