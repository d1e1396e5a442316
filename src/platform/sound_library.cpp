/*
 * Implements the FMOD-style sound calls over the AudioMixer singleton. A single SoundLibrary,
 * locked by one mutex in every call that touches it, holds the init flag, the last error code, one
 * Channel per mixer voice and the loaded samples keyed by handle. FSOUND_Init acquires the mixer
 * and adds the voices. Sample_Load decodes WAV bytes at the mixer's rate; PlaySound gives a sample
 * to a channel's voice and starts it. Sample and channel calls made before a successful Init fail
 * with FMOD_ERR_UNINITIALIZED, and Close removes the voices, drops the samples and releases the
 * mixer.
 */
#include "platform/sound_library.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/file_bytes.h"
#include "platform/pcm_sound.h"

namespace dodari {
namespace {

// Channels beyond this are refused: each one is a voice the callback visits.
constexpr int kMaxChannels = 4096;

// voice is the mixer voice from addVoice; sample is the handle last played there (0 for none),
// which Sample_Free uses to find the voices holding a sample.
struct Channel {
    int voice = -1;
    FSOUND_SAMPLE sample = 0;
};

struct SoundLibrary {
    std::mutex mutex;
    bool initialised = false;
    int error = FMOD_ERR_NONE;
    std::vector<Channel> channels;
    std::map<FSOUND_SAMPLE, std::shared_ptr<const PcmSound>> samples;
    // Only ever incremented and never reset, not even by Close, so 0 never names a sample and no
    // handle comes back within a run.
    FSOUND_SAMPLE nextSample = 1;
};

SoundLibrary& library()
{
    static SoundLibrary state;
    return state;
}

// Records the code and returns false; callers that return a handle or channel use the comma
// operator to return 0 or -1 after it.
bool fail(SoundLibrary& lib, int code)
{
    lib.error = code;
    return false;
}

// Only the voice is halted; channel.sample stays, so a later Sample_Free still detaches the
// sample.
void stopChannel(const Channel& channel)
{
    AudioMixer::instance().halt(channel.voice);
}

} // namespace

float FSOUND_GetVersion()
{
    return kSoundLibraryVersion;
}

bool FSOUND_Init(int mixrate, int maxchannels, unsigned /*flags*/)
{
    SoundLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    if (lib.initialised)
        return fail(lib, FMOD_ERR_BUSY);
    // Accepted: 4000 to 192000 Hz and 1 to kMaxChannels channels; a refusal changes nothing.
    if (mixrate < 4000 || mixrate > 192000 || maxchannels < 1 || maxchannels > kMaxChannels)
        return fail(lib, FMOD_ERR_INVALID_PARAM);

    AudioMixer& mixer = AudioMixer::instance();
    if (!mixer.acquire(mixrate))
        return fail(lib, FMOD_ERR_INIT);
    // Channel i keeps the same voice until Close.
    lib.channels.assign(static_cast<std::size_t>(maxchannels), Channel{});
    for (Channel& channel : lib.channels)
        channel.voice = mixer.addVoice();
    lib.initialised = true;
    lib.error = FMOD_ERR_NONE;
    return true;
}

void FSOUND_Close()
{
    SoundLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised)
        return;
    AudioMixer& mixer = AudioMixer::instance();
    // Voices are removed before the samples are dropped and the mixer is released.
    for (const Channel& channel : lib.channels)
        mixer.removeVoice(channel.voice);
    lib.channels.clear();
    lib.samples.clear();
    mixer.release();
    lib.initialised = false;
    lib.error = FMOD_ERR_NONE;
}

int FSOUND_GetError()
{
    SoundLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    return lib.error;
}

FSOUND_SAMPLE FSOUND_Sample_Load(int index, const char* nameOrData, unsigned mode, int length)
{
    SoundLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised)
        return fail(lib, FMOD_ERR_UNINITIALIZED), 0;
    // Explicit sample slots and a null pointer are both refused.
    if (index != FSOUND_FREE || nameOrData == nullptr)
        return fail(lib, FMOD_ERR_INVALID_PARAM), 0;

    std::string fileBytes;
    const void* data = nameOrData;
    std::size_t size = 0;
    if ((mode & FSOUND_LOADMEMORY) != 0) {
        if (length <= 0)
            return fail(lib, FMOD_ERR_INVALID_PARAM), 0;
        size = static_cast<std::size_t>(length);
    } else {
        std::string reason;
        if (!readFileBytes(nameOrData, fileBytes, reason)) {
            struct stat st {};
            // stat tells a missing path (FILE_NOTFOUND) from one that exists but could not be read
            // (FILE_BAD).
            return fail(lib, ::stat(nameOrData, &st) != 0 ? FMOD_ERR_FILE_NOTFOUND : FMOD_ERR_FILE_BAD), 0;
        }
        data = fileBytes.data();
        size = fileBytes.size();
    }

    std::shared_ptr<const PcmSound> sound;
    try {
        // Decoded at the mixer's rate. bad_alloc must be caught before std::exception, from which
        // it derives, so that it maps to FMOD_ERR_MEMORY instead of FILE_FORMAT.
        sound = std::make_shared<const PcmSound>(decodeWav(data, size, AudioMixer::instance().rate()));
    } catch (const std::bad_alloc&) {
        return fail(lib, FMOD_ERR_MEMORY), 0;
    } catch (const std::exception&) {
        return fail(lib, FMOD_ERR_FILE_FORMAT), 0;
    }
    const FSOUND_SAMPLE handle = lib.nextSample++;
    lib.samples.emplace(handle, std::move(sound));
    lib.error = FMOD_ERR_NONE;
    return handle;
}

void FSOUND_Sample_Free(FSOUND_SAMPLE sample)
{
    SoundLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised) {
        fail(lib, FMOD_ERR_UNINITIALIZED);
        return;
    }
    const auto it = lib.samples.find(sample);
    if (it == lib.samples.end()) {
        fail(lib, FMOD_ERR_INVALID_PARAM);
        return;
    }
    // Voices holding the sample are given no sound before it is erased.
    for (Channel& channel : lib.channels) {
        if (channel.sample == sample) {
            AudioMixer::instance().setSound(channel.voice, nullptr);
            channel.sample = 0;
        }
    }
    lib.samples.erase(it);
    lib.error = FMOD_ERR_NONE;
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE sample)
{
    SoundLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised)
        return fail(lib, FMOD_ERR_UNINITIALIZED), -1;
    const auto it = lib.samples.find(sample);
    if (it == lib.samples.end())
        return fail(lib, FMOD_ERR_INVALID_PARAM), -1;
    AudioMixer& mixer = AudioMixer::instance();
    if (channel == FSOUND_FREE) {
        // The loop condition stops at the first idle voice, so the lowest idle channel wins: with
        // 0 and 1 playing and 2 idle, channel 2 is used.
        for (std::size_t i = 0; i < lib.channels.size() && channel == FSOUND_FREE; ++i) {
            if (!mixer.isPlaying(lib.channels[i].voice))
                channel = static_cast<int>(i);
        }
        if (channel == FSOUND_FREE)
            return fail(lib, FMOD_ERR_CHANNEL_ALLOC), -1;
    } else if (channel < 0 || static_cast<std::size_t>(channel) >= lib.channels.size()) {
        return fail(lib, FMOD_ERR_INVALID_PARAM), -1;
    }
    Channel& target = lib.channels[static_cast<std::size_t>(channel)];
    target.sample = sample;
    mixer.setSound(target.voice, it->second);
    mixer.start(target.voice);
    lib.error = FMOD_ERR_NONE;
    return channel;
}

bool FSOUND_IsPlaying(int channel)
{
    SoundLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised)
        return fail(lib, FMOD_ERR_UNINITIALIZED);
    if (channel < 0 || static_cast<std::size_t>(channel) >= lib.channels.size())
        return fail(lib, FMOD_ERR_INVALID_PARAM);
    lib.error = FMOD_ERR_NONE;
    return AudioMixer::instance().isPlaying(lib.channels[static_cast<std::size_t>(channel)].voice);
}

bool FSOUND_StopSound(int channel)
{
    SoundLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised)
        return fail(lib, FMOD_ERR_UNINITIALIZED);
    // FSOUND_ALL halts every channel and succeeds even when none was playing.
    if (channel == FSOUND_ALL) {
        for (const Channel& each : lib.channels)
            stopChannel(each);
    } else if (channel >= 0 && static_cast<std::size_t>(channel) < lib.channels.size()) {
        stopChannel(lib.channels[static_cast<std::size_t>(channel)]);
    } else {
        return fail(lib, FMOD_ERR_INVALID_PARAM);
    }
    lib.error = FMOD_ERR_NONE;
    return true;
}

std::string soundErrorText(int code)
{
    // Indexed by SoundError value: 19 texts for codes 0 to 18, in the enum's order.
    static const std::array<const char*, 19> texts = {
        "No errors",
        "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first",
        "This command failed because FSOUND_Init was not called",
        "Error initializing output device",
        "The output device is already in use and cannot be reused",
        "Playing the sound failed",
        "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
        "Error setting cooperative level for hardware",
        "Error creating hardware sound buffer",
        "File not found",
        "Unknown file format",
        "Error loading file",
        "Not enough memory or resources",
        "The version number of this file format is not supported",
        "An invalid parameter was passed to this function",
        "Tried to use an EAX command on a non EAX enabled channel or output",
        "Failed to allocate a new channel",
        "Recording is not supported on this machine",
        "Required Mediaplayer codec is not installed",
    };
    // Negative codes and codes from 19 up get "Unknown error".
    if (code < 0 || static_cast<std::size_t>(code) >= texts.size())
        return "Unknown error";
    return texts[static_cast<std::size_t>(code)];
}

std::string formatSoundVersion(float version)
{
    char text[64];
    // "%3.2f" turns 3.6f into "3.60".
    std::snprintf(text, sizeof text, "%3.2f", static_cast<double>(version));
    return text;
}

std::string soundVersionMismatchMessage(float reported, float required)
{
    // Compared in single precision: 3.6f reported against 3.6f required passes.
    if (reported >= required)
        return {};
    // Reported 3.5 against 3.6 gives "Error: You are using FMOD version 3.50.  You should be using
    // version 3.60".
    return "Error: You are using FMOD version " + formatSoundVersion(reported)
           + ".  You should be using version " + formatSoundVersion(required);
}

} // namespace dodari
