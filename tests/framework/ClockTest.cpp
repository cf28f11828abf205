// The game clock, the non-stop clock and durations measured on the engine's game time or on non-stop time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/Duration.h"
#include "framework/GameTime.h"
#include "framework/NonStopTime.h"

namespace {

// The time one Step() is expected to advance, in seconds, so 60 steps make one second.
constexpr float Frame = 1.0f / 60.0f;
// Used for readings that add up many frames and gather rounding error; single-frame readings are
// held to 1e-6.
constexpr float Tolerance = 1e-4f;

// Records the pause messages that reach it.
class PauseListener : public Engine::Behaviour {
public:
    // Static, so every listener writes to one list and the list outlives the scene. SetUp clears
    // it, otherwise one test would see the messages of another.
    static inline std::vector<std::string> heard;
    void OnPause() { heard.push_back("OnPause"); }
    void OnUnpause() { heard.push_back("OnUnpause"); }
    // Ties each message name to its method, which is how a message sent by name can reach this
    // component.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<PauseListener, Engine::Behaviour>("PauseListener")
                                     .Message("OnPause", &PauseListener::OnPause)
                                     .Message("OnUnpause", &PauseListener::OnUnpause);
        return info;
    }
};

// Reads the game clock from each of its calls, as a component made before the clock updates before it.
class ClockReader : public Engine::Behaviour {
public:
    // No frame time is negative, so a reading still at -1 shows that the call never ran.
    float atStart = -1, atFixedUpdate = -1, atUpdate = -1;

protected:
    void Start() override { atStart = GameTime::deltaTime(); }
    void FixedUpdate() override { atFixedUpdate = GameTime::deltaTime(); }
    void Update() override { atUpdate = GameTime::deltaTime(); }
};

class ClockTest : public Engine::Testing::EngineTest {
protected:
    // The listener type is registered after the base SetUp and before any test adds the component.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<PauseListener>();
        PauseListener::heard.clear();
    }
};

}  // namespace

// The clock is first touched by the deltaTime() call itself, so this also covers reading it before
// any step has run.
TEST_F(ClockTest, GameTimeFollowsTheEngineFrameTimeFromTheFrameAfterItsCreation) {
    EXPECT_FLOAT_EQ(GameTime::deltaTime(), 0.0f) << "no step has run yet";
    Step();
    EXPECT_NEAR(GameTime::deltaTime(), Frame, 1e-6f);
    Engine::Time::timeScale(0);
    Step();
    EXPECT_FLOAT_EQ(GameTime::deltaTime(), 0.0f) << "a menu pause of the engine stops the game clock too";
}

TEST_F(ClockTest, GameTimeHoldsThisFramesTimeBeforeAnyComponentRuns) {
    auto* reader = Engine::SceneObject::Create("reader")->AddComponent<ClockReader>();
    GameTime::instance();  // made after the reader, so the reader comes first in every pass
    // At half scale a frame moves half a Frame, which holds two of these quarter steps, and at
    // full scale four. FixedUpdate therefore runs in each moving frame and atFixedUpdate is always
    // fresh.
    Engine::Time::fixedDeltaTime(Frame / 4);  // fixed steps in every frame that moves
    Engine::Time::timeScale(0.5f);
    Step();
    // Three calls of the same first frame must agree, Start included, although the reader comes
    // before the clock in each pass.
    EXPECT_NEAR(reader->atStart, 0.5f * Frame, 1e-6f);
    EXPECT_NEAR(reader->atFixedUpdate, 0.5f * Frame, 1e-6f);
    EXPECT_NEAR(reader->atUpdate, 0.5f * Frame, 1e-6f);
    Engine::Time::timeScale(1);
    Step();
    EXPECT_NEAR(reader->atFixedUpdate, Frame, 1e-6f) << "not the last frame's time";
    EXPECT_NEAR(reader->atUpdate, Frame, 1e-6f) << "not the last frame's time";
    Engine::Time::timeScale(0);
    Step();
    // Only the Update reading is checked, because a frame of zero length has no fixed step to
    // refresh atFixedUpdate.
    EXPECT_FLOAT_EQ(reader->atUpdate, 0.0f) << "the first frame of a pause is already still";
}

// Scale and pause act on readings at once: after the single Step every change shows in deltaTime()
// without another frame. The scale of 0.5 set during the pause reads as 0 until the pause ends and
// then takes effect in place of the earlier 2.
TEST_F(ClockTest, GameTimePauseAndScale) {
    GameTime::instance();
    Step();
    GameTime::timeScale(2);
    EXPECT_NEAR(GameTime::deltaTime(), 2 * Frame, 1e-6f);

    GameTime::Pause(true);
    EXPECT_TRUE(GameTime::isPaused());
    EXPECT_FLOAT_EQ(GameTime::deltaTime(), 0.0f);
    GameTime::timeScale(0.5f);
    EXPECT_FLOAT_EQ(GameTime::timeScale(), 0.0f) << "a scale set while paused waits for the end of the pause";
    GameTime::Pause(true);
    GameTime::isPaused(false);
    EXPECT_FALSE(GameTime::isPaused()) << "pausing twice and resuming once resumes";
    EXPECT_FLOAT_EQ(GameTime::timeScale(), 0.5f);
    EXPECT_NEAR(GameTime::deltaTime(), 0.5f * Frame, 1e-6f);
}

// The first half shows that pausing is silent by default. The second half pauses twice and resumes
// once, yet expects one message of each kind, so a message goes out on a change of state and not
// on each call.
TEST_F(ClockTest, PauseChangesAreAnnouncedToEverySceneObjectOnlyWhenAsked) {
    Engine::SceneObject::Create("listener")->AddComponent<PauseListener>();
    GameTime::Pause(true);
    GameTime::Pause(false);
    EXPECT_TRUE(PauseListener::heard.empty());

    GameTime::instance()->sendPauseEvents = true;
    GameTime::Pause(true);
    GameTime::Pause(true);
    GameTime::Pause(false);
    EXPECT_EQ(PauseListener::heard, (std::vector<std::string>{"OnPause", "OnUnpause"}));
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0) << "objects without a receiver are passed over";
}

// One step is run before the start reading, so the difference covers just the three steps taken at
// time scale zero. The game clock reads 0 over the same frames.
TEST_F(ClockTest, NonStopTimeRunsWhileTheEngineTimeScaleIsZero) {
    NonStopTime::instance();
    Step();
    const float start = NonStopTime::time();
    Engine::Time::timeScale(0);
    Step(3);
    EXPECT_NEAR(NonStopTime::deltaTime(), Frame, 1e-6f);
    EXPECT_NEAR(NonStopTime::time() - start, 3 * Frame, Tolerance);
    EXPECT_FLOAT_EQ(GameTime::deltaTime(), 0.0f);
}

// Half a second passes before the clock exists. If its first frame were measured from start-up,
// the delta would be about 31 frames instead of one.
TEST_F(ClockTest, NonStopTimeMeasuresItsFirstFrameFromItsCreation) {
    Step(30);
    const float createdAt = Engine::Time::realtimeSinceStartup();
    NonStopTime::instance();
    EXPECT_FLOAT_EQ(NonStopTime::time(), createdAt);
    Step();
    EXPECT_NEAR(NonStopTime::deltaTime(), Frame, 1e-6f) << "not the whole time since start-up";
}

// Pausing hides the delta only: time() still moves on during the paused step. Resuming brings the
// delta of that frame back without another step.
TEST_F(ClockTest, NonStopTimePausedReadsNoDeltaButKeepsTime) {
    NonStopTime::instance();
    Step();
    NonStopTime::Paused(true);
    const float before = NonStopTime::time();
    Step();
    EXPECT_TRUE(NonStopTime::Paused());
    EXPECT_FLOAT_EQ(NonStopTime::deltaTime(), 0.0f);
    EXPECT_GT(NonStopTime::time(), before);
    NonStopTime::Paused(false);
    EXPECT_NEAR(NonStopTime::deltaTime(), Frame, 1e-6f);
}

TEST_F(ClockTest, DurationOnGameTime) {
    Duration duration(2, false);
    struct Row {
        int frames;  // run before the reading
        float proportion;
        bool elapsed;
        float remaining;
    };
    // The frames add up over the rows: 0, 60 and 180 in total, which is 0, 1 and 3 seconds of a
    // 2-second duration. In the last row the proportion stops at 1 while the remaining time goes
    // on to 2 - 3 = -1.
    const Row rows[] = {{0, 0, false, 2}, {60, 0.5f, false, 1}, {120, 1, true, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.frames) + " more frames");
        Step(row.frames);
        EXPECT_NEAR(duration.proportionElapsed(), row.proportion, Tolerance);
        EXPECT_EQ(duration.isElapsed(), row.elapsed);
        EXPECT_NEAR(duration.timeRemaining(), row.remaining, Tolerance);
    }
    // Set also restarts the measurement. The full 4 seconds remain although 3 have already passed
    // since construction.
    duration.Set(4);
    EXPECT_NEAR(duration.timeRemaining(), 4, Tolerance);
    Step(60);
    // Reset starts again with the same length, so the second that has just run no longer counts.
    duration.Reset();
    EXPECT_NEAR(duration.proportionElapsed(), 0, Tolerance);
}

TEST_F(ClockTest, DurationOnNonStopTimeRunsThroughAnEnginePause) {
    // With the second argument left out, the duration runs on non-stop time; false selects game
    // time.
    Duration nonStop(1);
    Duration game(1, false);
    Engine::Time::timeScale(0);
    Step(30);
    EXPECT_NEAR(nonStop.proportionElapsed(), 0.5f, Tolerance);
    EXPECT_FLOAT_EQ(game.proportionElapsed(), 0.0f);
}

TEST_F(ClockTest, EasedValuesEaseTheClampedShareAndAreNotClamped) {
    Duration duration(2, false);
    struct Row {
        int frames;
        float linear;     // 10 to 20, Linear
        float quadratic;  // 10 to 20, InOut Quadratic
    };
    // The totals are 0, 30, 60 and 150 frames. After 30 frames the share is 0.5 / 2 = 0.25, so
    // linear gives 10 + 10 * 0.25 = 12.5 and quadratic gives 10 + 10 * (2 * 0.25 * 0.25) = 11.25.
    // The last row is past the end, and its share of 1 gives 20.
    const Row rows[] = {{0, 10, 10}, {30, 12.5f, 11.25f}, {30, 15, 15}, {90, 20, 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.frames) + " more frames");
        Step(row.frames);
        EXPECT_NEAR(duration.GetEasedValue(10, 20, EasingMode::InOut, EasingType::Linear), row.linear, 1e-3f);
        EXPECT_NEAR(duration.GetEasedValue(10, 20, EasingMode::InOut, EasingType::Quadratic), row.quadratic, 1e-3f);
        // Linear easing returns the share itself, so it can be worked back from the expected
        // value: (12.5 - 10) / 10 = 0.25.
        EXPECT_NEAR(duration.GetEasedProportion(EasingMode::InOut, EasingType::Linear), (row.linear - 10) / 10, 1e-4f);
    }
}

// Elapsed over length would be 0 / 0 here, so a length of zero needs its own answer: done at once,
// on either clock, and with each easing at its end value.
TEST_F(ClockTest, ZeroLengthDurationReadsAsDone) {
    for (bool nonStop : {false, true}) {
        SCOPED_TRACE(nonStop ? "non-stop" : "game time");
        Duration duration(0, nonStop);
        EXPECT_FLOAT_EQ(duration.proportionElapsed(), 1.0f);
        EXPECT_TRUE(duration.isElapsed());
        EXPECT_FLOAT_EQ(duration.GetEasedProportion(EasingMode::In, EasingType::Cubic), 1.0f);
        EXPECT_FLOAT_EQ(duration.GetEasedValue(10, 20, EasingMode::InOut, EasingType::Sine), 20.0f);
    }
}
