#include "platform/tick_count.h"
#include "platform/version.h"

#include <chrono>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

namespace dodari {
namespace {

TEST(Version, IsTheProjectVersionInFourNumbers)
{
    EXPECT_TRUE(std::regex_match(programVersion(), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));
    EXPECT_EQ(programVersion(), DODARI_EXPECTED_VERSION);
}

TEST(TickCount, CountsMillisecondsForward)
{
    const std::uint32_t first = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::uint32_t elapsed = GetTickCount() - first; // unsigned: correct across the wrap
    EXPECT_GE(elapsed, 50u);   // not seconds, not a stopped clock
    EXPECT_LT(elapsed, 5000u); // not microseconds
}

} // namespace
} // namespace dodari
