#pragma once
// The sound library calls the program is written against (FMOD 3.x names and error codes),
// implemented over the shared audio mixer. It reports itself as version 3.6 and covers the calls the
// program makes: start-up (version, init, error codes, close) and the samples of animation key
// frames (load from memory, play on a channel, ask whether a channel plays, stop, free).
//
// Behaviour the program relies on:
// - Every call that can fail sets the code FSOUND_GetError returns; a successful call sets 0.
// - Sample handles are never reused within a run, so a handle freed twice or kept after
//   FSOUND_Close is harmless (the call fails with FMOD_ERR_INVALID_PARAM).
// - FSOUND_Close stops every channel and frees every sample.
// Limits: only FSOUND_FREE is accepted as the sample index of FSOUND_Sample_Load (explicit slots
// fail with FMOD_ERR_INVALID_PARAM); the init flags are accepted and ignored; all channels play at
// full volume, centred.
#include <cstdint>
#include <string>

namespace dodari {

// The version this implementation reports, and the lowest one the program accepts.
inline constexpr float kSoundLibraryVersion = 3.6f;
inline constexpr float kRequiredSoundLibraryVersion = 3.6f;

enum SoundError : int {
    FMOD_ERR_NONE = 0,
    FMOD_ERR_BUSY = 1,
    FMOD_ERR_UNINITIALIZED = 2,
    FMOD_ERR_INIT = 3,
    FMOD_ERR_ALLOCATED = 4,
    FMOD_ERR_PLAY = 5,
    FMOD_ERR_OUTPUT_FORMAT = 6,
    FMOD_ERR_COOPERATIVELEVEL = 7,
    FMOD_ERR_CREATEBUFFER = 8,
    FMOD_ERR_FILE_NOTFOUND = 9,
    FMOD_ERR_FILE_FORMAT = 10,
    FMOD_ERR_FILE_BAD = 11,
    FMOD_ERR_MEMORY = 12,
    FMOD_ERR_VERSION = 13,
    FMOD_ERR_INVALID_PARAM = 14,
    FMOD_ERR_NO_EAX = 15,
    FMOD_ERR_CHANNEL_ALLOC = 16,
    FMOD_ERR_RECORD = 17,
    FMOD_ERR_MEDIAPLAYER = 18,
};

inline constexpr int FSOUND_FREE = -1;           // any free channel / a new sample
inline constexpr int FSOUND_ALL = -3;            // every channel
inline constexpr unsigned FSOUND_LOADMEMORY = 0x8000; // the data pointer holds a file image

// A loaded sample; 0 means none.
using FSOUND_SAMPLE = std::uint32_t;

float FSOUND_GetVersion();
// Opens the output at mixrate with maxchannels channels. Fails with FMOD_ERR_BUSY when already
// initialised, FMOD_ERR_INVALID_PARAM for a rate or channel count out of range, FMOD_ERR_INIT when
// no output can be opened.
bool FSOUND_Init(int mixrate, int maxchannels, unsigned flags);
void FSOUND_Close();
int FSOUND_GetError();

// Loads a WAV sample: with FSOUND_LOADMEMORY, nameOrData points to `length` bytes of a WAV file
// image; without it, nameOrData is a native file name and length is ignored. Returns 0 on failure.
FSOUND_SAMPLE FSOUND_Sample_Load(int index, const char* nameOrData, unsigned mode, int length);
// Stops the channels playing the sample and frees it.
void FSOUND_Sample_Free(FSOUND_SAMPLE sample);
// Plays the sample from its start on `channel` (restarting it), or on the first idle channel for
// FSOUND_FREE. Returns the channel, or -1 on failure (FMOD_ERR_CHANNEL_ALLOC when all are busy).
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE sample);
bool FSOUND_IsPlaying(int channel);
// Stops `channel`, or every channel for FSOUND_ALL. False for an unknown channel.
bool FSOUND_StopSound(int channel);

// The message for a sound-library error code ("Unknown error" for codes outside the table).
std::string soundErrorText(int code);

// A version in the form of the start-up message: two decimals in a field at least 3 wide.
std::string formatSoundVersion(float version);

// The start-up version test: "" when reported is at least required, else the line (without line
// end) "Error: You are using FMOD version <reported>.  You should be using version <required>".
std::string soundVersionMismatchMessage(float reported, float required);

} // namespace dodari
