/*
 * Starts the sound library: a version too low, or a failed FSOUND_Init at kStartupMixRate with
 * kStartupChannels, writes its message to out and returns false.
 */
#include "platform/sound_startup.h"

#include <string>

#include "platform/sound_library.h"

namespace dodari {

bool startSoundLibrary(std::ostream& out, float reportedVersion)
{
    const std::string versionError = soundVersionMismatchMessage(reportedVersion, kRequiredSoundLibraryVersion);
    if (!versionError.empty()) {
        out << versionError << '\n';
        out.flush();
        return false;
    }
    if (!FSOUND_Init(kStartupMixRate, kStartupChannels, 0)) {
        const int code = FSOUND_GetError();
        out << "Error! Initializing\n" << soundErrorText(code) << '\n';
        out.flush();
        // Close returns at once when Init did not succeed.
        FSOUND_Close();
        return false;
    }
    return true;
}

} // namespace dodari
