/*
 * Tests the sound library's error texts, its version check, its startup sequence, and the
 * behaviour of init, sample loading, channel play and stop, and mixing. FSOUND_GetError reports
 * the result of the last call, so most steps check it right after the call. The AudioTest fixture
 * is reused for the startup and library groups; each test starts its own FSOUND_Init. The mixing
 * test records the output through SDL's disk driver and counts sample values in the raw file.
 */
#include "platform/sound_library.h"
#include "platform/sound_startup.h"

#include <sstream>

#include <gtest/gtest.h>

#include "audio_test_support.h"

namespace dodari {
namespace {

// Codes inside the table map to their text; 19, negative codes and codes far past the end all give
// "Unknown error".
TEST(SoundErrorText, GivesTheTableTextOrUnknownError)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "No errors"},
        {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first"},
        {2, "This command failed because FSOUND_Init was not called"},
        {3, "Error initializing output device"},
        {6, "Soundcard does not support the features needed for this soundsystem (16bit stereo output)"},
        {10, "Unknown file format"},
        {14, "An invalid parameter was passed to this function"},
        {16, "Failed to allocate a new channel"},
        {18, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(soundErrorText(c.code), c.text) << c.code;
}

TEST(SoundVersion, OnlyOlderVersionsFailTheCheck)
{
    struct Case {
        float reported;
        std::string message;
    };
    // Only a reported version below the required one yields a message. Take 3.5999f: it formats as
    // "3.60" with two decimals, yet it is below 3.6, so the message reads as if 3.60 were both
    // used and required.
    const Case cases[] = {
        {3.6f, ""}, // the single-precision 3.6 against itself
        {3.61f, ""},
        {12.0f, ""},
        {3.5999f, "Error: You are using FMOD version 3.60.  You should be using version 3.60"},
        {3.5f, "Error: You are using FMOD version 3.50.  You should be using version 3.60"},
        {0.5f, "Error: You are using FMOD version 0.50.  You should be using version 3.60"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(soundVersionMismatchMessage(c.reported, kRequiredSoundLibraryVersion), c.message) << c.reported;
    EXPECT_EQ(FSOUND_GetVersion(), 3.6f);
    EXPECT_EQ(formatSoundVersion(3.6f), "3.60");
    EXPECT_EQ(formatSoundVersion(10.25f), "10.25");
}

using SoundStartup = test::AudioTest;

TEST_F(SoundStartup, ReadyWithTheRightVersion)
{
    std::ostringstream out;
    // With the matching version nothing is printed and the mixer opens at 44100 Hz.
    EXPECT_TRUE(startSoundLibrary(out, FSOUND_GetVersion()));
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(AudioMixer::instance().rate(), 44100);
}

TEST_F(SoundStartup, AnOldVersionStopsWithItsMessage)
{
    std::ostringstream out;
    EXPECT_FALSE(startSoundLibrary(out, 3.5f));
    EXPECT_EQ(out.str(), "Error: You are using FMOD version 3.50.  You should be using version 3.60\n");
    EXPECT_FALSE(AudioMixer::instance().isOpen());
}

TEST_F(SoundStartup, AFailedInitReportsTheErrorAndCloses)
{
    // The library is already initialised, so the second init inside startSoundLibrary fails with
    // the busy error; the output is the "Error! Initializing" line followed by that error's text,
    // and the mixer ends up closed.
    ASSERT_TRUE(FSOUND_Init(22050, 4, 0));
    std::ostringstream out;
    EXPECT_FALSE(startSoundLibrary(out, 3.6f));
    EXPECT_EQ(out.str(), "Error! Initializing\nCannot call this command after FSOUND_Init.  Call FSOUND_Close first\n");
    EXPECT_FALSE(AudioMixer::instance().isOpen());
}

using SoundLibraryTest = test::AudioTest;

TEST_F(SoundLibraryTest, InitChecksItsArguments)
{
    // A mix rate of 0 and a channel count of 0 are both refused as invalid parameters before
    // anything opens.
    EXPECT_FALSE(FSOUND_Init(0, 32, 0));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_FALSE(FSOUND_Init(44100, 0, 0));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_TRUE(FSOUND_Init(44100, 32, 0));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_NONE);
    // A second init while open fails with FMOD_ERR_BUSY; after close, init works again.
    EXPECT_FALSE(FSOUND_Init(44100, 32, 0));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_BUSY);
    FSOUND_Close();
    FSOUND_Close(); // closing twice is harmless
    EXPECT_TRUE(FSOUND_Init(44100, 32, 0));
}

TEST_F(SoundLibraryTest, FallsBackToTheDummyDriverWithOneWarning)
{
    // An SDL driver that does not exist makes init fall back to SDL's dummy driver instead of
    // failing.
    test::ScopedEnv driver("SDL_AUDIODRIVER", std::string("no-such-driver"));
    testing::internal::CaptureStderr();
    const bool ok = FSOUND_Init(44100, 32, 0);
    const std::string warning = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok);
    EXPECT_EQ(AudioMixer::instance().driver(), "dummy");
    EXPECT_NE(warning.find("no-such-driver"), std::string::npos) << warning;
    // The fallback must warn exactly once: one stderr line, and it names the driver that was asked
    // for.
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
}

TEST_F(SoundLibraryTest, CallsFailCleanlyBeforeInit)
{
    const std::string wav = test::constantWav(50, 100);
    // Before init, loading returns the 0 handle and play returns -1; IsPlaying and StopSound
    // return false.
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, wav.data(), FSOUND_LOADMEMORY, static_cast<int>(wav.size())), 0u);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, 1), -1);
    EXPECT_FALSE(FSOUND_IsPlaying(0));
    EXPECT_FALSE(FSOUND_StopSound(FSOUND_ALL));
    // Freeing a handle before init does nothing and records FMOD_ERR_UNINITIALIZED.
    FSOUND_Sample_Free(1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
}

TEST_F(SoundLibraryTest, BadSamplesAndChannelsAreRefused)
{
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    const std::string wav = test::constantWav(50, 100);
    const std::string text = "this is not a wav file";
    test::ScratchDir dir;
    struct Case {
        const char* what;
        int index;
        const char* data;
        unsigned mode;
        int length;
        int error;
    };
    // Each case must load nothing and set the given error. Data that is not a WAV and a WAV cut to
    // 20 bytes are format errors. A length of 0 or below, null data, or any index other than
    // FSOUND_FREE are invalid parameters. A path that does not exist, with mode 0, is
    // file-not-found.
    const Case cases[] = {
        {"not a sound", FSOUND_FREE, text.data(), FSOUND_LOADMEMORY, static_cast<int>(text.size()), FMOD_ERR_FILE_FORMAT},
        {"truncated", FSOUND_FREE, wav.data(), FSOUND_LOADMEMORY, 20, FMOD_ERR_FILE_FORMAT},
        {"no length", FSOUND_FREE, wav.data(), FSOUND_LOADMEMORY, 0, FMOD_ERR_INVALID_PARAM},
        {"negative length", FSOUND_FREE, wav.data(), FSOUND_LOADMEMORY, -5, FMOD_ERR_INVALID_PARAM},
        {"no data", FSOUND_FREE, nullptr, FSOUND_LOADMEMORY, 10, FMOD_ERR_INVALID_PARAM},
        {"explicit slot", 3, wav.data(), FSOUND_LOADMEMORY, static_cast<int>(wav.size()), FMOD_ERR_INVALID_PARAM},
        {"missing file", FSOUND_FREE, "/nonexistent/dir/x.wav", 0, 0, FMOD_ERR_FILE_NOTFOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FSOUND_Sample_Load(c.index, c.data, c.mode, c.length), 0u) << c.what;
        EXPECT_EQ(FSOUND_GetError(), c.error) << c.what;
    }

    const FSOUND_SAMPLE sample =
        FSOUND_Sample_Load(FSOUND_FREE, wav.data(), FSOUND_LOADMEMORY, static_cast<int>(wav.size()));
    ASSERT_NE(sample, 0u);
    // With 32 channels the valid numbers are 0 to 31, so 32 is out of range; -2 and an unknown
    // handle are refused too.
    EXPECT_EQ(FSOUND_PlaySound(32, sample), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FSOUND_PlaySound(-2, sample), -1);
    EXPECT_EQ(FSOUND_PlaySound(0, sample + 100), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_FALSE(FSOUND_IsPlaying(32));
    EXPECT_FALSE(FSOUND_IsPlaying(-1));
    EXPECT_FALSE(FSOUND_StopSound(-2));

    FSOUND_Sample_Free(sample);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_NONE);
    FSOUND_Sample_Free(sample); // a second free of the same handle does nothing
    // The second free reports an invalid parameter, and the freed handle can no longer be played.
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);

    // Loading by file name.
    const std::string file = dir.write("key.wav", wav);
    // Mode 0 without FSOUND_LOADMEMORY treats the data pointer as a path to load from.
    const FSOUND_SAMPLE fromFile = FSOUND_Sample_Load(FSOUND_FREE, file.c_str(), 0, 0);
    EXPECT_NE(fromFile, 0u);
    EXPECT_NE(fromFile, sample); // handles are never reused
}

TEST_F(SoundLibraryTest, ChannelsPlayStopAndRunOut)
{
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    // Three seconds is long enough for every channel to stay busy while the rest of the test runs.
    const std::string longWav = test::constantWav(3000, 100);
    const FSOUND_SAMPLE sample =
        FSOUND_Sample_Load(FSOUND_FREE, longWav.data(), FSOUND_LOADMEMORY, static_cast<int>(longWav.size()));
    ASSERT_NE(sample, 0u);

    // FSOUND_FREE takes the lowest free channel, so 32 plays fill channels 0 to 31 in order and a
    // 33rd fails with FMOD_ERR_CHANNEL_ALLOC.
    for (int expected = 0; expected < 32; ++expected)
        EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), expected);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_TRUE(FSOUND_IsPlaying(31));

    EXPECT_TRUE(FSOUND_StopSound(5));
    EXPECT_FALSE(FSOUND_IsPlaying(5));
    EXPECT_TRUE(FSOUND_IsPlaying(6));
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), 5); // the stopped channel is free again
    EXPECT_EQ(FSOUND_PlaySound(7, sample), 7);           // a named channel restarts

    // FSOUND_ALL stops every channel at once.
    EXPECT_TRUE(FSOUND_StopSound(FSOUND_ALL));
    for (int channel = 0; channel < 32; ++channel)
        EXPECT_FALSE(FSOUND_IsPlaying(channel)) << channel;

    EXPECT_EQ(FSOUND_PlaySound(2, sample), 2);
    FSOUND_Sample_Free(sample); // freeing a playing sample silences its channel
    EXPECT_FALSE(FSOUND_IsPlaying(2));
}

TEST_F(SoundLibraryTest, AShortSoundEndsByItself)
{
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    // A 300 ms sound must stop on its own well within waitFor's five-second limit, without any
    // call to StopSound.
    const std::string wav = test::constantWav(300, 100);
    const FSOUND_SAMPLE sample =
        FSOUND_Sample_Load(FSOUND_FREE, wav.data(), FSOUND_LOADMEMORY, static_cast<int>(wav.size()));
    const int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_EQ(channel, 0);
    EXPECT_TRUE(test::waitFor([&] { return !FSOUND_IsPlaying(channel); }));
    // As the animation code does: restart only once the previous playback has finished.
    EXPECT_EQ(FSOUND_PlaySound(channel, sample), channel);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
}

TEST_F(SoundLibraryTest, SoundsReallyReachTheOutputMixed)
{
    test::ScratchDir dir;
    const std::string out = dir / "out.raw";
    // SDL's disk driver writes the mixed output to the file named in SDL_DISKAUDIOFILE, so the
    // test can read back what was actually produced.
    test::ScopedEnv driver("SDL_AUDIODRIVER", std::string("disk"));
    test::ScopedEnv file("SDL_DISKAUDIOFILE", out);

    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    ASSERT_EQ(AudioMixer::instance().driver(), "disk");
    const std::string a = test::constantWav(200, 8000);
    // b is recorded at 11025 Hz but played into a 44100 Hz output; it is expected to last the same
    // 200 ms as a, so the mixer must resample it.
    const std::string b = test::constantWav(200, 4000, 11025);
    const std::string loud = test::constantWav(200, 30000);
    const FSOUND_SAMPLE sa = FSOUND_Sample_Load(FSOUND_FREE, a.data(), FSOUND_LOADMEMORY, static_cast<int>(a.size()));
    const FSOUND_SAMPLE sb = FSOUND_Sample_Load(FSOUND_FREE, b.data(), FSOUND_LOADMEMORY, static_cast<int>(b.size()));
    const FSOUND_SAMPLE sl =
        FSOUND_Sample_Load(FSOUND_FREE, loud.data(), FSOUND_LOADMEMORY, static_cast<int>(loud.size()));
    ASSERT_TRUE(sa && sb && sl);

    const int ca = FSOUND_PlaySound(FSOUND_FREE, sa);
    const int cb = FSOUND_PlaySound(FSOUND_FREE, sb);
    // a and b are both done before the loud pair starts, so the two pairs never mix with each
    // other.
    ASSERT_TRUE(test::waitFor([&] { return !FSOUND_IsPlaying(ca) && !FSOUND_IsPlaying(cb); }));
    const int l1 = FSOUND_PlaySound(FSOUND_FREE, sl);
    const int l2 = FSOUND_PlaySound(FSOUND_FREE, sl);
    ASSERT_TRUE(test::waitFor([&] { return !FSOUND_IsPlaying(l1) && !FSOUND_IsPlaying(l2); }));
    FSOUND_Close(); // the disk driver finishes its file

    const std::string raw = test::readFile(out);
    // 200 ms at 44100 Hz is 8820 output frames.
    const std::size_t frames200ms = 44100 / 5;
    // The two sounds start one call apart, so they overlap for nearly all of their length (a busy
    // machine may let the device consume a few buffers in between).
    EXPECT_GE(test::framesNear(raw, 12000), frames200ms / 2);
    // a and b together sum to 8000 + 4000 = 12000. The upper bound allows 200 frames over the full
    // overlap.
    EXPECT_LE(test::framesNear(raw, 12000), frames200ms + 200);
    // Two loud sounds together clip at the top of the range instead of wrapping round.
    EXPECT_GE(test::framesNear(raw, 32767, 0), frames200ms / 2);
    // 30000 + 30000 = 60000 exceeds 32767. Wrapped as 16-bit signed it would read 60000 - 65536 =
    // -5536, and no frame may hold that.
    EXPECT_EQ(test::framesNear(raw, 60000 - 65536, 2000), 0u);
}

} // namespace
} // namespace dodari
