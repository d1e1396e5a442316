#pragma once
// Bringing up the sound library at program start: its version must be recent enough and it must
// initialise (44 100 Hz, 32 channels). Either failure is fatal: the reason goes to standard output
// and the program ends with exit code 0.
#include <functional>
#include <optional>
#include <ostream>

namespace dodari {

// The sound-library calls the start-up makes; tests replace them to play a failing library.
struct SoundLibraryCalls {
    std::function<float()> getVersion;
    std::function<bool(int mixRate, int channels, unsigned flags)> init;
    std::function<int()> getError;
    std::function<void()> close;

    static SoundLibraryCalls real();
};

// Runs the version check and the initialisation. Returns nothing when the sound library is ready;
// otherwise the reason has been written to out and the result is the program's exit code.
std::optional<int> startSoundLibrary(std::ostream& out,
                                     const SoundLibraryCalls& calls = SoundLibraryCalls::real());

} // namespace dodari
