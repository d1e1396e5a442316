/*
 * Wraps the sound library's start-up calls in replaceable functions and runs the version check,
 * then the initialisation, reporting the first failure.
 */
#include "app/sound_startup.h"

#include "platform/sound_library.h"

namespace dodari {

SoundLibraryCalls SoundLibraryCalls::real() {
    SoundLibraryCalls c;
    c.getVersion = [] { return FSOUND_GetVersion(); };
    c.init = [](int mixRate, int channels, unsigned flags) {
        return FSOUND_Init(mixRate, channels, flags) != 0;
    };
    c.getError = [] { return FSOUND_GetError(); };
    c.close = [] { FSOUND_Close(); };
    return c;
}

std::optional<int> startSoundLibrary(std::ostream& out, const SoundLibraryCalls& calls) {
    const std::string tooOld = soundVersionCheckMessage(calls.getVersion());
    if (!tooOld.empty()) {
        out << tooOld << '\n' << std::flush;
        return 0;
    }
    // A failed initialisation is reported with the library's error text, and the library is closed
    // before the exit code is returned.
    if (!calls.init(44100, 32, 0)) {
        out << "Error! Initializing\n" << soundErrorText(calls.getError()) << '\n' << std::flush;
        calls.close();
        return 0;
    }
    return std::nullopt;
}

} // namespace dodari
