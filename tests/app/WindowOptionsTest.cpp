// The window's options: which jobs open one, that it plays on the wall clock, and the boot job's length in it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"

namespace {

TEST(WindowOptionsTest, AWindowIsForTheJobsAPlayerPlaysAndRunsOnTheWallClock) {
    const struct {
        std::vector<std::string> arguments;
        bool parses;
        const char* error;  // a part of the refusal
    } cases[] = {
        {{"--window"}, true, ""},
        {{"--window", "--job", "campaign", "--level", "E1M1"}, true, ""},
        {{"--window", "--job", "deathmatch"}, true, ""},
        {{"--window", "--touch"}, true, ""},
        {{"--window", "--job", "lifecycle"}, false, "only the boot, campaign and deathmatch jobs open a window"},
        {{"--window", "--job", "launcher"}, false, "open a window"},
        {{"--touch"}, false, "it needs --window"},
        {{"--window", "--clock", "simulated"}, false, "plays on the wall clock"},
    };
    for (const auto& c : cases) {
        std::string all;
        for (const std::string& a : c.arguments) all += a + " ";
        SCOPED_TRACE(all);
        std::string error;
        const auto options = RunnerOptions::Parse(c.arguments, error);
        EXPECT_EQ(options.has_value(), c.parses) << error;
        if (!c.parses) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        if (options) {
            EXPECT_TRUE(options->window);
            EXPECT_TRUE(options->wallClock);
        }
    }
    std::string error;
    // The boot job in a window runs until it is closed, unless it is given its frames.
    EXPECT_EQ(RunnerOptions::Parse({"--window"}, error)->frames, std::numeric_limits<int>::max());
    EXPECT_EQ(RunnerOptions::Parse({"--window", "--frames", "50"}, error)->frames, 50);
    EXPECT_FALSE(RunnerOptions::Parse({}, error)->window);
    EXPECT_EQ(RunnerOptions::Parse({}, error)->frames, 120);
}

}  // namespace
