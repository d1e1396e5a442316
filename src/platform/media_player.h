#pragma once
// The sound view's media player: one WAV file, opened from disk and played through the program's
// audio output, with Play, Pause and Stop buttons in mind.
//
// Behaviour: Stop and Pause both halt playback where it is, and the next Play resumes from there;
// the view seeks to 0 before stopping to restart from the beginning. Play at the end of the sound
// starts it again from the beginning. Seek moves the position (clamped to the sound) and leaves
// the player halted. Position and length are in milliseconds; the position advances as the output
// consumes the sound. On a player with no open file the controls do nothing and position and length
// are 0.
// The file name is that of the last file given to open(), also when opening failed, until
// clearFileName(); close() releases the sound but keeps the name.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/pcm_sound.h"

namespace dodari {

class MediaPlayer {
public:
    MediaPlayer() = default;
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Opens a WAV file (native path), closing any open one first. Throws std::runtime_error naming
    // the file and the problem when it cannot be read, is not a WAV sound, or no output opens.
    void open(const std::string& nativePath);
    void close();
    bool isOpen() const { return voice_ >= 0; }
    const std::string& fileName() const { return fileName_; }
    void clearFileName() { fileName_.clear(); }

    void play();
    void pause();
    void stop();
    void seek(std::int64_t ms);
    bool isPlaying() const;
    std::int64_t position() const;
    std::int64_t length() const;

private:
    std::string fileName_;
    std::shared_ptr<const PcmSound> sound_;
    int voice_ = -1;
};

} // namespace dodari
