// The count-up timer advanced by its owner's time step.
#include <gtest/gtest.h>

#include <string>

#include "framework/GameTimer.h"

using Framework::GameTimer;

// Feeds a count-up timer with time steps by hand, without any engine set-up. Update adds the step
// while the timer runs, stops it once the length is reached and returns whether it has finished,
// so the readings depend on the order of start, stop and update calls.
TEST(GameTimerTest, CountsOnlyWhileRunningAndStopsAtItsLength) {
    GameTimer timer(1);
    EXPECT_FALSE(timer.Update(0.4f)) << "stopped";
    EXPECT_FLOAT_EQ(timer.GetTimePassed(), 0.0f);

    timer.StartTimer();
    // The counted time goes 0.4, 0.8, 1.2, so the third step is the first to reach the length of
    // 1.
    const bool expected[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("update " + std::to_string(i + 1));
        EXPECT_EQ(timer.Update(0.4f), expected[i]);
    }
    EXPECT_NEAR(timer.GetTimePassed(), 1.2f, 1e-6f) << "the counted time is not clamped";
    EXPECT_FALSE(timer.running());
    EXPECT_TRUE(timer.hasFinished());
    EXPECT_FLOAT_EQ(timer.percentageDone(), 1.0f);
    EXPECT_FLOAT_EQ(timer.GetTimeRemaining(), 0.0f);
    EXPECT_TRUE(timer.Update(0.4f)) << "finished, also while stopped";
    EXPECT_NEAR(timer.GetTimePassed(), 1.2f, 1e-6f);
}

TEST(GameTimerTest, ProgressReadings) {
    GameTimer timer(2);
    timer.Reset();
    EXPECT_TRUE(timer.running());
    timer.Update(0.5f);
    EXPECT_FLOAT_EQ(timer.percentageDone(), 0.25f);
    EXPECT_FLOAT_EQ(timer.GetTimeRemaining(), 1.5f);
    timer.StopTimer();
    timer.Update(0.5f);
    EXPECT_FLOAT_EQ(timer.GetTimePassed(), 0.5f) << "stopping keeps the counted time";
    // Starting again goes on from 0.5 rather than from zero.
    timer.StartTimer();
    timer.Update(0.5f);
    EXPECT_FLOAT_EQ(timer.GetTimePassed(), 1.0f);

    // Setting the finished state rewrites the counted time: true gives the full length, false
    // gives zero.
    timer.hasFinished(true);
    EXPECT_FLOAT_EQ(timer.GetTimePassed(), 2.0f);
    timer.hasFinished(false);
    EXPECT_FLOAT_EQ(timer.GetTimePassed(), 0.0f);
    timer.SetTimerLength(4);
    EXPECT_FLOAT_EQ(timer.GetTimerLength(), 4.0f);
    timer.running(false);
    EXPECT_FALSE(timer.running());
}

TEST(GameTimerTest, ZeroLengthTimerReadsAsDone) {
    // Dividing zero by zero would give NaN, so zero length needs its own answer.
    GameTimer timer(0);
    EXPECT_FLOAT_EQ(timer.percentageDone(), 1.0f) << "never NaN";
    EXPECT_TRUE(timer.hasFinished());
    timer.StartTimer();
    EXPECT_TRUE(timer.Update(0));
    EXPECT_FALSE(timer.running());
}
