/*
 * Checks MediaPlayer, which opens a WAV file, plays it through the shared audio output, and
 * reports position and length in milliseconds. Several tests use AudioMixer::instance() to check
 * that the output is open only while an open player or the sound library holds a share of it. The
 * sounds come from test::constantWav(length in ms, sample value), written into a scratch folder.
 */
#include "platform/media_player.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "audio_test_support.h"

namespace dodari {
namespace {

using namespace std::chrono_literals;

class MediaPlayerTest : public test::AudioTest {
protected:
    test::ScratchDir dir;
    MediaPlayer player;
    void TearDown() override
    {
        // Closing the player first gives up its share of the output before the base class's own
        // teardown runs.
        player.close();
        test::AudioTest::TearDown();
    }
};

TEST_F(MediaPlayerTest, OpenFailuresNameTheFileAndTheProblem)
{
    struct Case {
        std::string file;
        std::string problem;
    };
    // These are a missing file, a non-WAV file, an empty file and a truncated file. Each message
    // must contain the path and a word for the problem.
    const Case cases[] = {
        {dir / "absent.wav", "No such file"},
        {dir.write("text.wav", "just some text"), "WAV"},
        {dir.write("empty.wav", ""), "empty"},
        {dir.write("cut.wav", test::constantWav(100, 5).substr(0, 30)), "WAV"},
    };
    for (const Case& c : cases) {
        try {
            player.open(c.file);
            ADD_FAILURE() << "opened " << c.file;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.file), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
        EXPECT_FALSE(player.isOpen());
        EXPECT_EQ(player.fileName(), c.file); // the view still knows which file to delete
        EXPECT_FALSE(AudioMixer::instance().isOpen()) << "a failed open keeps the output";
    }
}

TEST_F(MediaPlayerTest, AClosedPlayerIgnoresItsButtons)
{
    // Every control on a player that was never opened does nothing, and position and length stay
    // at 0.
    player.play();
    player.pause();
    player.stop();
    player.seek(100);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 0);
    EXPECT_EQ(player.length(), 0);
}

TEST_F(MediaPlayerTest, PlaysPausesResumesAndSeeks)
{
    const std::string file = dir.write("DodAri.Wav", test::constantWav(2000, 1000));
    player.open(file);
    ASSERT_TRUE(player.isOpen());
    EXPECT_EQ(player.fileName(), file);
    EXPECT_EQ(player.length(), 2000);
    EXPECT_EQ(player.position(), 0);
    EXPECT_FALSE(player.isPlaying()); // playing is left to the user

    player.play();
    // ASSERT ends the test here if playback never gets 100 ms in.
    ASSERT_TRUE(test::waitFor([&] { return player.position() >= 100; }));
    player.pause();
    const std::int64_t paused = player.position();
    // Sleeping 80 ms must not move a paused position.
    std::this_thread::sleep_for(80ms);
    EXPECT_EQ(player.position(), paused);
    EXPECT_FALSE(player.isPlaying());

    player.play(); // resumes where it was
    ASSERT_TRUE(test::waitFor([&] { return player.position() > paused; }));
    player.stop();
    const std::int64_t stopped = player.position();
    // Stop keeps the position that playback reached.
    EXPECT_GE(stopped, paused);
    player.play(); // Stop alone does not rewind
    EXPECT_GE(player.position(), stopped);

    player.seek(0); // what the view does before Stop
    player.stop();
    EXPECT_EQ(player.position(), 0);
    EXPECT_FALSE(player.isPlaying());
    // seek clamps to the sound: 99999 gives the length of 2000, and -10 gives 0.
    player.seek(1500);
    EXPECT_EQ(player.position(), 1500);
    player.seek(99999);
    EXPECT_EQ(player.position(), 2000);
    player.seek(-10);
    EXPECT_EQ(player.position(), 0);
}

TEST_F(MediaPlayerTest, PlayAtTheEndStartsAgain)
{
    player.open(dir.write("short.wav", test::constantWav(400, 1000)));
    player.play();
    // The 400 ms sound stops by itself, with its position equal to its length.
    ASSERT_TRUE(test::waitFor([&] { return !player.isPlaying(); }));
    EXPECT_EQ(player.position(), player.length());
    // Play from the end rewinds to the start instead of staying finished.
    player.play();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.position(), player.length());
}

TEST_F(MediaPlayerTest, CloseKeepsTheNameUntilItIsCleared)
{
    const std::string file = dir.write("a.wav", test::constantWav(100, 1000));
    player.open(file);
    player.close();
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(player.fileName(), file);
    EXPECT_EQ(player.position(), 0);
    // Only clearFileName forgets the name, and the earlier close already let the output shut.
    player.clearFileName();
    EXPECT_EQ(player.fileName(), "");
    EXPECT_FALSE(AudioMixer::instance().isOpen());
}

TEST_F(MediaPlayerTest, ReopeningReplacesTheSound)
{
    player.open(dir.write("a.wav", test::constantWav(300, 1000)));
    // Opening again without closing replaces the first sound.
    player.open(dir.write("b.wav", test::constantWav(700, 1000)));
    EXPECT_EQ(player.length(), 700);
    EXPECT_EQ(player.fileName(), dir / "b.wav");
    player.close();
    EXPECT_FALSE(AudioMixer::instance().isOpen()) << "every open released its share of the output";
}

TEST_F(MediaPlayerTest, SharesTheOutputWithTheSoundLibrary)
{
    player.open(dir.write("a.wav", test::constantWav(2000, 1000)));
    // The sound library's init takes a share of the output of its own, and closing the library
    // must not stop the player.
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    FSOUND_Close(); // the player still holds the output
    ASSERT_TRUE(AudioMixer::instance().isOpen());
    player.play();
    EXPECT_TRUE(test::waitFor([&] { return player.position() > 0; }));
}

TEST_F(MediaPlayerTest, TheSoundReallyReachesTheOutput)
{
    const std::string out = dir / "out.raw";
    // SDL's disk driver writes the mixed output into a file. These variables are set before open
    // because the player opens the output there.
    test::ScopedEnv driver("SDL_AUDIODRIVER", std::string("disk"));
    test::ScopedEnv file("SDL_DISKAUDIOFILE", out);
    player.open(dir.write("a.wav", test::constantWav(200, -9000)));
    player.play();
    ASSERT_TRUE(test::waitFor([&] { return !player.isPlaying(); }));
    player.close();
    // 200 ms at 44100 frames a second is 8820 frames, and 200 frames either way are allowed.
    const std::size_t frames = test::framesNear(test::readFile(out), -9000);
    EXPECT_GE(frames, 44100u / 5 - 200);
    EXPECT_LE(frames, 44100u / 5 + 200);
}

} // namespace
} // namespace dodari
