/*
 * Plays one WAV file through a voice of the shared audio mixer. open reads the file, joins the
 * mixer, decodes the WAV at the mixer's current rate and adds a voice that holds the sound; close
 * removes the voice and leaves the mixer. voice_ >= 0 marks the open state, and while it holds
 * sound_ is set, so the controls use it without checks. Positions move between milliseconds and
 * frames through the sound's own conversions.
 */
#include "platform/media_player.h"

#include <stdexcept>

#include "platform/audio_mixer.h"
#include "platform/file_bytes.h"

namespace dodari {
namespace {

// The rate the output opens at when the player is its first user.
constexpr int kDefaultRate = 44100;

[[noreturn]] void failOpen(const std::string& path, const std::string& why)
{
    throw std::runtime_error("Cannot open the sound file \"" + path + "\": " + why);
}

} // namespace

MediaPlayer::~MediaPlayer()
{
    close();
}

void MediaPlayer::open(const std::string& nativePath)
{
    close();
    // The name is set before any step that can throw, so it stays after a failed open.
    fileName_ = nativePath;

    std::string bytes;
    std::string reason;
    if (!readFileBytes(nativePath, bytes, reason))
        failOpen(nativePath, reason);

    AudioMixer& mixer = AudioMixer::instance();
    if (!mixer.acquire(kDefaultRate, &reason))
        failOpen(nativePath, "no audio output (" + reason + ")");
    try {
        // Decoding uses mixer.rate(), which is the rate of the open output, not necessarily
        // kDefaultRate.
        sound_ = std::make_shared<const PcmSound>(decodeWav(bytes.data(), bytes.size(), mixer.rate()));
    } catch (const std::exception& e) {
        // Releasing balances the acquire above, so a failed decode leaves the mixer's user count
        // as it was.
        mixer.release();
        failOpen(nativePath, e.what());
    }
    voice_ = mixer.addVoice();
    mixer.setSound(voice_, sound_);
}

void MediaPlayer::close()
{
    if (voice_ < 0)
        return;
    AudioMixer& mixer = AudioMixer::instance();
    mixer.removeVoice(voice_);
    mixer.release();
    voice_ = -1;
    sound_.reset();
}

void MediaPlayer::play()
{
    if (voice_ < 0)
        return;
    AudioMixer& mixer = AudioMixer::instance();
    // At or past the end, the frame goes back to 0 so that Play restarts the sound.
    if (mixer.frame(voice_) >= sound_->frames())
        mixer.setFrame(voice_, 0);
    mixer.start(voice_);
}

void MediaPlayer::pause()
{
    if (voice_ >= 0)
        AudioMixer::instance().halt(voice_);
}

void MediaPlayer::stop()
{
    pause();
}

void MediaPlayer::seek(std::int64_t ms)
{
    if (voice_ < 0)
        return;
    AudioMixer& mixer = AudioMixer::instance();
    // The voice is halted before the frame moves, so a seek always leaves the player halted.
    mixer.halt(voice_);
    mixer.setFrame(voice_, sound_->frameAt(ms));
}

bool MediaPlayer::isPlaying() const
{
    return voice_ >= 0 && AudioMixer::instance().isPlaying(voice_);
}

std::int64_t MediaPlayer::position() const
{
    if (voice_ < 0)
        return 0;
    return sound_->millisecondsAt(AudioMixer::instance().frame(voice_));
}

std::int64_t MediaPlayer::length() const
{
    return voice_ < 0 ? 0 : sound_->millisecondsAt(sound_->frames());
}

} // namespace dodari
