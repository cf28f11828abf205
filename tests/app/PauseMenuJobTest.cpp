// The campaign job's pause: the pad's start button, pressed by the script, brings the pause menu in over the level
// and takes it away again, and the run prints each change of the shown menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "app/RunnerOptions.h"

namespace {

const std::filesystem::path Assets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

TEST(PauseMenuJobTest, StartOpensAndClosesThePauseMenuAndTheRunPrintsBothChanges) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pause-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    RunnerOptions options;
    options.job = "campaign";
    options.assetsFolder = Assets;
    options.dataFolder = folder / "data";
    options.inputFile = (Assets / "pause-menu.txt").string();
    options.logLevel = Engine::LogLevel::Log;  // the menu lines are log lines
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = Runner::Run(options);
    testing::internal::GetCapturedStdout();
    const std::string logged = testing::internal::GetCapturedStderr();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    // The short script stops far from the level's exit, so the walk itself is judged a failure.
    (void)result;
    // Over the level the pause menu comes in on its continue item (the title's main menu, the same menu, opens on
    // new game).
    const std::size_t opened = logged.find("] menu: none -> PauseMenu/Continue\n");
    ASSERT_NE(opened, std::string::npos) << logged;
    EXPECT_NE(logged.find("] menu: PauseMenu/Continue -> none\n", opened), std::string::npos) << logged;
}

}  // namespace
