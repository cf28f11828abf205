// The runner's log lines: the stamp every line carries, and a repeated line folded into counts by windows of game
// time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LogFolder.h"

namespace {

using Engine::LogLevel;
using Lines = std::vector<std::string>;

constexpr int FramesPerSecond = 60;

LogStamp At(int frame) { return {frame, static_cast<float>(frame) / FramesPerSecond}; }

// A folder that keeps what it writes, stepped frame by frame as the runner's frame hook steps it.
class LogFolderTest : public testing::Test {
protected:
    LogFolder folder{[this](const std::string& line) { written.push_back(line); }};
    Lines written;
    int frame = 0;

    // Runs frames up to (not including) `last`; each frame first logs what `each` logs, then ticks.
    template <class Each>
    void RunTo(int last, Each each) {
        for (; frame < last; ++frame) {
            each(frame);
            folder.Tick(At(frame));
        }
    }
    void RunTo(int last) {
        RunTo(last, [](int) {});
    }
};

TEST(LogStampTest, EveryLineCarriesItsFrameAndGameTimeAndItsLevel) {
    EXPECT_EQ(LogFolder::Format({120, 2}, LogLevel::Log, "scene 'MainMenu' loaded"),
              "[frame 120, 2.000 s] scene 'MainMenu' loaded");
    EXPECT_EQ(LogFolder::Format({7, 0.1167f}, LogLevel::Warning, "Jump!"), "[frame 7, 0.117 s] warning: Jump!");
    EXPECT_EQ(LogFolder::Format({0, 0}, LogLevel::Error, "x"), "[frame 0, 0.000 s] error: x");

    const std::vector<std::pair<long long, std::string>> counts = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1600, "1,600"}, {123456, "123,456"}, {1234567, "1,234,567"}};
    for (const auto& [count, text] : counts) EXPECT_EQ(LogFolder::Count(count), text);
}

// A warning that comes every frame for 25 s: the first is written at once, each full window of 10 s ends with its
// count, and the run's end gives the count of the last, shorter one. Every repeat is counted exactly once.
TEST_F(LogFolderTest, ALineRepeatedEveryFrameIsWrittenOnceThenCountedEachWindow) {
    RunTo(25 * FramesPerSecond, [this](int f) { folder.Add(At(f), LogLevel::Warning, "Jump!"); });
    folder.Flush(At(frame));
    ASSERT_EQ(written.size(), 4u) << testing::PrintToString(written);
    EXPECT_EQ(written[0], "[frame 0, 0.000 s] warning: Jump!");
    // The first window runs from 0 s to 10 s: frames 1 to 599 repeat it.
    EXPECT_EQ(written[1], "[frame 600, 10.000 s] warning: Jump! ... 599 more times in the last 10 s");
    EXPECT_EQ(written[2], "[frame 1200, 20.000 s] warning: Jump! ... 600 more times in the last 10 s");
    EXPECT_EQ(written[3], "[frame 1500, 25.000 s] warning: Jump! ... 300 more times in the last 5 s");
}

// Once the repeats stop, their count comes when the window ends, the next window closes without a line, and the
// line's next showing after that is written in full again.
TEST_F(LogFolderTest, TheCountComesWhenTheRepeatsStopAndALaterShowingIsWrittenAgain) {
    RunTo(3 * FramesPerSecond, [this](int f) {
        if (f % 2 == 0) folder.Add(At(f), LogLevel::Warning, "Jump!");
    });
    RunTo(40 * FramesPerSecond);
    EXPECT_EQ(written, (Lines{"[frame 0, 0.000 s] warning: Jump!",
                              "[frame 600, 10.000 s] warning: Jump! ... 89 more times in the last 10 s"}));
    folder.Add(At(frame), LogLevel::Warning, "Jump!");
    folder.Flush(At(frame + 1));
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[2], "[frame 2400, 40.000 s] warning: Jump!") << "written in full, and no count follows";
}

// Lines are folded by their level and their exact text: others pass as they come and keep their order, each repeated
// one has its own count, and a single repeat reads as one.
TEST_F(LogFolderTest, EachLevelAndTextFoldsOnItsOwnAndOtherLinesPassInOrder) {
    RunTo(FramesPerSecond, [this](int f) {
        folder.Add(At(f), LogLevel::Warning, "Jump!");
        if (f == 10) folder.Add(At(f), LogLevel::Log, "Jump!");
        if (f == 20 || f == 30) folder.Add(At(f), LogLevel::Error, "Failed to create room");
        if (f == 40) folder.Add(At(f), LogLevel::Log, "Joined Room");
    });
    folder.Flush(At(frame));
    EXPECT_EQ(written, (Lines{
                           "[frame 0, 0.000 s] warning: Jump!",
                           "[frame 10, 0.167 s] Jump!",
                           "[frame 20, 0.333 s] error: Failed to create room",
                           "[frame 40, 0.667 s] Joined Room",
                           "[frame 60, 1.000 s] warning: Jump! ... 59 more times in the last 1 s",
                           "[frame 60, 1.000 s] error: Failed to create room ... 1 more time in the last 0.7 s",
                       }));
}

TEST_F(LogFolderTest, ALineThatNeverRepeatsGetsNoCount) {
    folder.Add(At(0), LogLevel::Log, "scene 'Boot' loaded");
    folder.Add(At(1), LogLevel::Log, "scene 'MainMenu' loaded");
    RunTo(30 * FramesPerSecond);
    folder.Flush(At(frame));
    EXPECT_EQ(written, (Lines{"[frame 0, 0.000 s] scene 'Boot' loaded", "[frame 1, 0.017 s] scene 'MainMenu' loaded"}));
}

}  // namespace
