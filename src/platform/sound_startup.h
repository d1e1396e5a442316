#pragma once
// The sound library's part of program start-up: the version test, then the output at 44 100 Hz
// with 32 channels. A failure is fatal for the program; the messages go to `out` (the standard
// output at start-up) and the caller ends the program with exit code 0.
#include <ostream>

namespace dodari {

inline constexpr int kStartupMixRate = 44100;
inline constexpr int kStartupChannels = 32;

// Returns true when the sound library is ready. On a too-old version writes the version message
// line; on an init failure writes "Error! Initializing" and the error text on two lines and closes
// the library. reportedVersion is what FSOUND_GetVersion reports (a parameter so the test of an
// old library can be made).
bool startSoundLibrary(std::ostream& out, float reportedVersion);

} // namespace dodari
