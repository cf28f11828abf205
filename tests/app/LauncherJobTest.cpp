// The runner's launcher job: the launcher downloads and starts the scripted server's scene in a development build,
// and stays silent in a release build; --release-build is read by every job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "app/RunnerOptions.h"

namespace {

// Three parents up from this source file: from tests/app/LauncherJobTest.cpp to app, then tests,
// then the folder that holds both tests and assets.
const std::filesystem::path Assets = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

// Runs the whole launcher job in-process and judges it by its exit code and printed text. Each
// test gets a fresh data folder, so nothing one run stores there reaches the next.
class LauncherJobTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "launcher-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable string, and
        // `folder` is taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // With an error code given, a failed removal is ignored instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    int Run(bool releaseBuild) {
        RunnerOptions options;
        options.job = "launcher";
        options.releaseBuild = releaseBuild;
        options.assetsFolder = Assets;
        options.dataFolder = folder / "data";
        options.logLevel = Engine::LogLevel::Error;
        // Capturing ends before the caller asserts anything, so the text in `printed` is the job's
        // own.
        testing::internal::CaptureStdout();
        const int result = Runner::Run(options);
        printed = testing::internal::GetCapturedStdout();
        return result;
    }

    std::filesystem::path folder;
    std::string printed;
};

TEST_F(LauncherJobTest, ADevelopmentBuildListsTheServersScenesAndStartsTheDownloadedOne) {
    ASSERT_EQ(Run(false), 0) << printed;
    // Matched as one string, so a missing, extra or reordered button fails. MP01 belongs in it
    // twice, once before the - and + buttons and once after.
    EXPECT_NE(printed.find("launcher: buttons: > Low <, Medium, High, MainMenu, E1M1, MP01, -, +, DebugRoom, MP01, "
                           "Refresh network scenes, Quit"),
              std::string::npos)
        << "the server's name that is no scene name is not offered: " << printed;
    EXPECT_NE(printed.find("launcher: downloaded DebugRoom from http://levels.dev.local:8080 and started it"),
              std::string::npos)
        << printed;
}

TEST_F(LauncherJobTest, AReleaseBuildShowsNoLauncherAndAsksNoServer) {
    ASSERT_EQ(Run(true), 0) << printed;
    EXPECT_NE(printed.find("launcher: release build: the launcher draws nothing and asks no server"),
              std::string::npos)
        << printed;
}

TEST(LauncherJobOptions, EveryJobReadsReleaseBuildAndTheLauncherTakesNoScript) {
    for (const char* job : {"boot", "lifecycle", "campaign", "deathmatch", "launcher"}) {
        SCOPED_TRACE(job);
        std::string error;
        const auto options = RunnerOptions::Parse({"--job", job, "--release-build"}, error);
        // Stops here on a failed parse, since the next line dereferences the options.
        ASSERT_TRUE(options) << error;
        EXPECT_TRUE(options->releaseBuild);
    }
    std::string error;
    // The same parser refuses an option the chosen job does not use, and the message names both
    // the option and the job.
    EXPECT_FALSE(RunnerOptions::Parse({"--job", "launcher", "--input", "x.txt"}, error));
    EXPECT_NE(error.find("--input is not read by the launcher job"), std::string::npos) << error;
}

}  // namespace
