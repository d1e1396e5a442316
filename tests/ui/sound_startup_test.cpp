// Start-up of the sound library: a too old version or a failing initialisation ends the program
// with the library's reason on standard output and exit code 0.
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>
#include <vector>

#include "app/sound_startup.h"

namespace dodari {
namespace {

// Fake sound library: its fields set what each call answers, and it records the arguments of every
// init call and counts close calls, so a test can check which calls startSoundLibrary made and in
// what number.
struct FakeSoundLibrary {
    float version = 3.6f;
    bool initSucceeds = true;
    int error = 0;
    std::vector<std::tuple<int, int, unsigned>> inits;
    int closes = 0;

    // Each lambda captures this, so the returned calls are only usable while the fake lives; every
    // test keeps lib alive across its startSoundLibrary call.
    SoundLibraryCalls calls() {
        SoundLibraryCalls c;
        c.getVersion = [this] { return version; };
        c.init = [this](int rate, int channels, unsigned flags) {
            inits.emplace_back(rate, channels, flags);
            return initSucceeds;
        };
        c.getError = [this] { return error; };
        c.close = [this] { ++closes; };
        return c;
    }
};

// The boundary is the single-precision value 3.6f, so 3.6f itself passes while 3.59f fails; the
// message prints the version with two decimals, so 3.5f shows as 3.50 and 0.0f as 0.00.
TEST(SoundStartup, VersionCheckAgainstSinglePrecision3_6) {
    struct Case {
        float version;
        bool passes;
        const char* output;
    };
    const Case cases[] = {
        {3.6f, true, ""}, // the single-precision 3.6 itself passes
        {3.61f, true, ""},
        {4.0f, true, ""},
        {3.5f, false, "Error: You are using FMOD version 3.50.  You should be using version 3.60\n"},
        {3.59f, false, "Error: You are using FMOD version 3.59.  You should be using version 3.60\n"},
        {0.0f, false, "Error: You are using FMOD version 0.00.  You should be using version 3.60\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FakeSoundLibrary lib;
        lib.version = c.version;
        std::ostringstream out;
        // An empty optional means start-up goes on; a value is the exit code the program should
        // end with.
        const std::optional<int> exitCode = startSoundLibrary(out, lib.calls());
        EXPECT_EQ(out.str(), c.output);
        if (c.passes) {
            EXPECT_FALSE(exitCode.has_value());
            ASSERT_EQ(lib.inits.size(), 1u);
            // A passing start-up initialises exactly once, with 44100, 32 and flags 0.
            EXPECT_EQ(lib.inits[0], std::make_tuple(44100, 32, 0u));
        } else {
            ASSERT_TRUE(exitCode.has_value());
            EXPECT_EQ(*exitCode, 0);
            EXPECT_TRUE(lib.inits.empty()) << "a too old library must not be initialised";
        }
        // Neither a pass nor a version failure closes the library; only a failed init does.
        EXPECT_EQ(lib.closes, 0);
    }
}

// Each error code maps to its own text, and 99 gets "Unknown error"; a failed init prints a fixed
// first line and then that text, closes the library once and ends with exit code 0.
TEST(SoundStartup, FailingInitPrintsTheErrorTextClosesAndEnds) {
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {3, "Error initializing output device"},
        {4, "The output device is already in use and cannot be reused"},
        {18, "Required Mediaplayer codec is not installed"},
        {99, "Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        FakeSoundLibrary lib;
        lib.initSucceeds = false;
        lib.error = c.error;
        std::ostringstream out;
        const std::optional<int> exitCode = startSoundLibrary(out, lib.calls());
        ASSERT_TRUE(exitCode.has_value());
        EXPECT_EQ(*exitCode, 0);
        EXPECT_EQ(out.str(), std::string("Error! Initializing\n") + c.text + "\n");
        EXPECT_EQ(lib.closes, 1);
    }
}

} // namespace
} // namespace dodari
