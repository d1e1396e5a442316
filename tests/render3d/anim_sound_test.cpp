/*
 * Tests that key-frame sounds play through the sound library, restart only after their channel has
 * finished, stop when the animation is replaced, and stay off when the object does not load
 * sounds. Each test sets SDL to its disk audio driver, which writes the mixed output to a raw file
 * in a temporary folder. It then opens the sound library and loads a one-vertex model. TearDown
 * clears the object, closes the library and puts the dummy driver back. The restart test then
 * counts output frames near the sound's sample value to learn how many playbacks reached the file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <QByteArray>
#include <QtGlobal>

#include "anim_fixtures.h"
#include "model_builder.h"
#include "platform/sound_library.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_animation.h"
#include "render3d/tea_writer.h"

namespace dodari {
namespace {

using namespace dodari::test;

// Polls pred every 2 ms until it holds or the deadline passes, and returns false only on timeout.
template <class Pred> bool WaitFor(Pred pred, int milliseconds = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last check after the deadline, so a condition that became true during the final sleep
    // still counts.
    return pred();
}

// Frames of the disk driver's output (16-bit stereo) whose left sample is within 64 of value.
std::size_t FramesNear(const std::string& file, int value)
{
    std::ifstream in(file, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t count = 0;
    // Each frame is 4 bytes, a left and then a right sample, and a trailing partial frame is
    // ignored.
    for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) {
        // Builds the left sample little-endian and casts it to int16 to recover the sign; bytes
        // 0xE0, 0x2E give 12000.
        const int left = static_cast<std::int16_t>(static_cast<unsigned char>(raw[i]) |
                                                   (static_cast<unsigned char>(raw[i + 1]) << 8));
        if (std::abs(left - value) <= 64)
            ++count;
    }
    return count;
}

// A key frame at 0 with a 300 ms sound, a silent one at 10.
TTeaFile SoundAnimation()
{
    TTeaKeyRecord noisy = Key(0, 0);
    noisy.soundMarker = 0;
    noisy.soundData = ConstantWav(300, 12000);
    // 20 frames and no groups, matching the zero groups given to each Key.
    return Animation(20, 0, {noisy, Key(10, 0)});
}

class KeyFrameSounds : public testing::Test {
protected:
    void SetUp() override
    {
        output_ = folder_.path() + "/out.raw";
        // Both variables are set before FSOUND_Init, so the library's driver is chosen at init and
        // writes to this test's file.
        qputenv("SDL_AUDIODRIVER", QByteArray("disk"));
        qputenv("SDL_DISKAUDIOFILE", QByteArray(output_.c_str()));
        ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
        TFtlModel m = NewFtlModel();
        m.vertices = {Vertex(0, 0, 0)};
        LoadModel(object, m);
    }
    void TearDown() override
    {
        // Runs while the library is still open, so the object lets go of its sounds before
        // FSOUND_Close.
        object.Clear(true);
        FSOUND_Close();
        qunsetenv("SDL_DISKAUDIOFILE");
        // Leaves the dummy driver selected, not the disk one, once the test is over.
        qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
    }
    GameFolder folder_;
    std::string output_;
    T3DObject object;
};

TEST_F(KeyFrameSounds, ASoundRestartsOnlyAfterItsChannelFinished)
{
    object.LoadAnimationFromBytes(WriteTea(SoundAnimation()), "noisy", "noisy.tea");
    object.SetAnimating(true);
    TTeaKeyFrame& key = *object.currentAnimation->keyFrames[0];
    ASSERT_NE(key.soundSample, 0u);
    EXPECT_EQ(object.currentAnimation->keyFrames[1]->soundSample, 0u);

    // Frame 0 is the key with the sound, so this call starts it and records its channel on the key
    // frame.
    object.Animate(0);
    const int channel = key.soundChannel;
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    // Frames after the key keep asking for its sound; while it plays nothing restarts it.
    std::int32_t frame = 1;
    // Alternates frames 1 and 2 so that every call moves to a different frame while the sound
    // plays. The loop ends as soon as the channel falls silent.
    ASSERT_TRUE(WaitFor([&] {
        if (!FSOUND_IsPlaying(channel))
            return true;
        object.Animate(frame);
        frame = frame == 1 ? 2 : 1;
        return false;
    }));
    EXPECT_EQ(key.soundChannel, channel);
    // Once finished, the next frame starts it again on its channel.
    object.Animate(frame);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_EQ(key.soundChannel, channel);
    ASSERT_TRUE(WaitFor([&] { return !FSOUND_IsPlaying(channel); }));
    // Closes the library before reading the output, so the file holds everything that was mixed.
    FSOUND_Close();

    // Exactly two whole playbacks reached the output.
    const std::size_t once = 44100 * 3 / 10;
    const std::size_t frames = FramesNear(output_, 12000);
    // 300 ms at 44100 Hz is 13230 frames, so two playbacks give 26460. A margin of 2000 either way
    // allows for mixing edges but not for a third or a missing playback.
    EXPECT_GE(frames, 2 * once - 2000);
    EXPECT_LE(frames, 2 * once + 2000);
}

TEST_F(KeyFrameSounds, ReplacingTheAnimationSilencesItsSounds)
{
    object.LoadAnimationFromBytes(WriteTea(SoundAnimation()), "noisy", "noisy.tea");
    object.SetAnimating(true);
    object.Animate(0);
    const int channel = object.currentAnimation->keyFrames[0]->soundChannel;
    ASSERT_TRUE(FSOUND_IsPlaying(channel));
    // Loading another animation over the sounding one must stop its channel.
    object.LoadAnimationFromBytes(WriteTea(Animation(10, 0, {Key(0, 0)})), "quiet", "quiet.tea");
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
}

TEST_F(KeyFrameSounds, ObjectsThatDoNotLoadSoundsStaySilent)
{
    // Set before loading, because sounds are decided when the animation is read.
    object.loadSounds = false;
    object.LoadAnimationFromBytes(WriteTea(SoundAnimation()), "noisy", "noisy.tea");
    object.SetAnimating(true);
    object.Animate(0);
    EXPECT_EQ(object.currentAnimation->keyFrames[0]->soundSample, 0u);
    EXPECT_EQ(object.currentAnimation->keyFrames[0]->soundChannel, -1);
    // Scans every channel that FSOUND_Init opened (32).
    for (int channel = 0; channel < 32; ++channel)
        EXPECT_FALSE(FSOUND_IsPlaying(channel));
}

} // namespace
} // namespace dodari
