// RoutineUtils: the timed starters' clocks, conditions, taps, clip players, easing and routines on own objects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/testing/EngineTest.h"
#include "framework/Easing.h"
#include "framework/GameTime.h"
#include "framework/RoutineRunner.h"
#include "framework/FrameworkTypes.h"
#include "framework/RoutineUtils.h"

using Engine::Coroutine;
using Engine::Enumerator;
using Engine::Object;
using Engine::Ref;
using Engine::SceneObject;
using Engine::Time;
using Action = RoutineUtils::Action;

namespace {

using Lines = std::vector<std::string>;

// Checks timed starters and waits by counting frames. The tests step frames of a set length
// through the fixture's helpers and compare the frame in which an action ran or a routine ended
// with a number worked out by hand, often from a table of cases. Frame 0 stands for work done
// inside the starter itself. Two kinds of host take part: the one of RoutineUtils, which runs what
// its starters begin, and those from NewHost, for functions a test starts itself. The clocks are
// shared by the cases of a test, so loops that hold them release them before the next case.
Lines& Trace() {
    static Lines trace;
    return trace;
}

void Mark(const std::string& what) {
    Trace().push_back(what + "@" + std::to_string(Time::frameCount()));
}

// The name of this function is part of a test: an object made for its routine is expected to be
// called Frames, so renaming it breaks that check. The tag is taken by value because the routine
// lives on after the call.
Enumerator Frames(std::string tag, int frames) {
    for (int i = 0; i < frames; ++i) {
        Mark(tag + std::to_string(i));
        co_yield nullptr;
    }
    Mark(tag + " end");
}

Enumerator Awaits(Coroutine routine) {
    Mark("await");
    co_yield routine;
    Mark("awaited");
}

// Frames of a quarter second keep every sum of frame times exact.
constexpr float FrameTime = 0.25f;
// Below 0, because 0 already means ended or called inside the start. As a tap frame it matches
// none, since frames are counted from 1.
constexpr int Never = -1;

class RoutineUtilsTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Framework::RegisterTypes();
        Trace().clear();
        // The game clock holds a frame's delta from here on.
        GameTime::instance();
        RoutineUtils::instance();
        // Leaves the test in frame 1 with a delta of a quarter second, which a wait started right
        // away can count.
        StepSeconds(FrameTime);
    }

    void StepFrames(int count, float frameTime = FrameTime) {
        for (int i = 0; i < count; ++i)
            StepSeconds(frameTime);
    }

    // Frames stepped until the routine has ended: 0 when it ended inside its start, Never past the limit.
    int FramesUntilDone(const Coroutine& routine, int limit = 40, float frameTime = FrameTime) {
        for (int frames = 0; frames <= limit; ++frames) {
            // Asked before each step, so a routine that ended inside its start gives 0 without a
            // frame passing.
            if (routine.isDone()) return frames;
            StepSeconds(frameTime);
        }
        return Never;
    }

    static RoutineRunner* NewHost(const std::string& name = "host") {
        return SceneObject::Create(name)->AddComponent<RoutineRunner>();
    }

    // Records the frame of each call, counted from the frame the recorder was made in.
    struct Calls {
        std::shared_ptr<std::vector<int>> frames = std::make_shared<std::vector<int>>();
        int origin = Time::frameCount();
        Action Recorder() const {
            // Captures copies of the shared pointer and the origin, not this, so a routine may
            // call it after its Calls object is gone.
            return [frames = frames, origin = origin] { frames->push_back(Time::frameCount() - origin); };
        }
        // The frame of the first call, or Never.
        int First() const { return frames->empty() ? Never : frames->front(); }
    };
};

}  // namespace

TEST_F(RoutineUtilsTest, WaitForGameSecondsEndsAfterTheFewestFramesThatReachTheTime) {
    struct Case {
        float time;
        float frameTime;
        int pausedFrames;  // frames with the game clock paused, from the start of the wait
        int frames;
    };
    // A wait needs the time divided by the frame time, rounded up: 1.1 / 0.25 gives 5 and 0.3 /
    // 0.125 gives 3, while zero and negative times need no frame. In the paused case the start
    // frame's delta counts for nothing either, so five frames follow the ten paused ones, 15 in
    // all.
    const Case cases[] = {
        {1.0f, 0.25f, 0, 4}, {1.1f, 0.25f, 0, 5},  {0.25f, 0.25f, 0, 1},  {0.3f, 0.125f, 0, 3},
        {0.0f, 0.25f, 0, 0}, {-2.0f, 0.25f, 0, 0}, {1.0f, 0.25f, 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time << ", frame time " << c.frameTime << ", paused "
                                        << c.pausedFrames);
        // Without it the case with frames of 0.125 would start on the 0.25 left by the case before
        // and reach its time too early.
        StepSeconds(c.frameTime);  // the wait counts the delta of the frame it starts in
        if (c.pausedFrames > 0) GameTime::Pause(true);
        Coroutine wait = RoutineUtils::WaitForGameSeconds(c.time);
        StepFrames(c.pausedFrames, c.frameTime);
        GameTime::Pause(false);
        EXPECT_EQ(c.pausedFrames + FramesUntilDone(wait, 40, c.frameTime), c.frames);
    }
}

TEST_F(RoutineUtilsTest, StartersCallTheirActionWhenTheirClockAllows) {
    struct Case {
        const char* name;
        std::function<Coroutine(Action)> start;
        int frame;  // of the call, counted from the start; 0 is inside the starter
    };
    // Half a second takes two quarter-second frames. With no time or a negative one the action
    // still waits for the next frame, unlike a plain wait of no time, which ends inside its start.
    const Case cases[] = {
        {"AfterSeconds", [](Action fn) { return RoutineUtils::AfterSecondsRoutine(0.5f, fn); }, 2},
        {"AfterSeconds of no time", [](Action fn) { return RoutineUtils::AfterSecondsRoutine(0, fn); }, 1},
        {"AfterGameSeconds", [](Action fn) { return RoutineUtils::AfterGameSecondsRoutine(0.5f, fn); }, 2},
        {"AfterGameSeconds of no time", [](Action fn) { return RoutineUtils::AfterGameSecondsRoutine(0, fn); }, 1},
        {"AfterRealSeconds", [](Action fn) { return RoutineUtils::AfterRealSecondsRoutine(0.5f, fn); }, 2},
        {"AfterRealSeconds of no time", [](Action fn) { return RoutineUtils::AfterRealSecondsRoutine(0, fn); }, 1},
        {"AfterRealSeconds, negative", [](Action fn) { return RoutineUtils::AfterRealSecondsRoutine(-1, fn); }, 1},
        {"OnNextFrame", [](Action fn) { return RoutineUtils::OnNextFrameRoutine(fn); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        Coroutine routine = c.start(calls.Recorder());
        // Six frames go well past the latest call, at frame 2, so comparing the whole list would
        // also show a second call.
        StepFrames(6);
        EXPECT_EQ(*calls.frames, std::vector<int>{c.frame});
        EXPECT_TRUE(routine.isDone());
    }
}

TEST_F(RoutineUtilsTest, EachStarterWaitsOnItsOwnClockWhileTheOthersAreHeld) {
    struct Case {
        const char* name;
        std::function<Coroutine(Action)> start;
        bool pauseGameClock;
        bool stopEngineClock;   // engine time scale 0
        int frameWhileHeld;     // of the call while the clocks are held for 20 frames, or Never
        int frameAfterRelease;  // of the call, counted from the release, when it waits for it
    };
    auto afterSeconds = [](Action fn) { return RoutineUtils::AfterSecondsRoutine(1, fn); };
    auto afterGameSeconds = [](Action fn) { return RoutineUtils::AfterGameSecondsRoutine(1, fn); };
    auto afterRealSeconds = [](Action fn) { return RoutineUtils::AfterRealSecondsRoutine(1, fn); };
    // One second is four frames. A paused game clock also takes away the delta of the start frame,
    // so the game wait needs 5 frames after the release; the engine's scale of 0 leaves that delta
    // in place, and 4 are enough. When the held clock is not the one a starter waits on, the call
    // comes at frame 4 as usual.
    const Case cases[] = {
        {"AfterGameSeconds, game clock paused", afterGameSeconds, true, false, Never, 5},
        {"AfterGameSeconds, engine clock stopped", afterGameSeconds, false, true, Never, 4},
        {"AfterSeconds, engine clock stopped", afterSeconds, false, true, Never, 4},
        {"AfterSeconds, game clock paused", afterSeconds, true, false, 4, Never},
        {"AfterRealSeconds, both held", afterRealSeconds, true, true, 4, Never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepSeconds(FrameTime);
        GameTime::Pause(c.pauseGameClock);
        Time::timeScale(c.stopEngineClock ? 0.0f : 1.0f);
        Calls calls;
        c.start(calls.Recorder());
        // Twenty frames are five seconds, five times the wait, so a starter on a clock that still
        // ran would have called by now.
        StepFrames(20);
        EXPECT_EQ(calls.First(), c.frameWhileHeld);

        GameTime::Pause(false);
        Time::timeScale(1);
        StepFrames(8);
        if (c.frameAfterRelease != Never) {
            ASSERT_EQ(calls.frames->size(), 1u);
            EXPECT_EQ(calls.First(), 20 + c.frameAfterRelease);
        }
        EXPECT_EQ(calls.frames->size(), 1u) << "called once";
    }
}

TEST_F(RoutineUtilsTest, TheWaitOfAfterGameOrRealSecondsOutlivesAnOuterHostThatNeverCallsItsAction) {
    struct Case {
        const char* name;
        std::function<Enumerator(Action)> make;
    };
    const Case cases[] = {
        {"AfterGameSeconds", [](Action fn) { return RoutineUtils::AfterGameSeconds(1, fn); }},
        {"AfterRealSeconds", [](Action fn) { return RoutineUtils::AfterRealSeconds(1, fn); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int called = 0;
        RoutineRunner* host = NewHost();
        Coroutine outer = host->StartCoroutine(c.make([&called] { ++called; }));
        StepFrames(2);
        // Stopping the outer routine here drops its action for good, though the wait it was on
        // runs on elsewhere during the ten frames below.
        Object::Destroy(host->sceneObject());
        EXPECT_TRUE(outer.isDone());
        StepFrames(10);
        EXPECT_EQ(called, 0);
    }

    // The inner wait runs on the RoutineUtils host: losing that host ends the wait early instead.
    int called = 0;
    NewHost()->StartCoroutine(RoutineUtils::AfterGameSeconds(100, [&called] { ++called; }));
    // After two frames only half a second of the 100 has passed, so the call can only come from
    // the wait ending with its host; the outer routine then carries on to its action.
    Object::Destroy(RoutineUtils::instance());
    StepFrames(2);
    EXPECT_EQ(called, 1);
}

TEST_F(RoutineUtilsTest, MissingActionsAreSkippedWhereOptionalAndLoggedWhereRequired) {
    const std::function<Coroutine()> optional[] = {
        [] { return RoutineUtils::AfterSecondsRoutine(0.25f, nullptr); },
        [] { return RoutineUtils::AfterGameSecondsRoutine(0.25f, nullptr); },
        [] { return RoutineUtils::AfterRealSecondsRoutine(0.25f, nullptr); },
    };
    for (const auto& start : optional)
        EXPECT_NE(FramesUntilDone(start()), Never);
    // Checked before the required cases, which log errors on purpose.
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);

    struct Case {
        const char* text;
        std::function<Coroutine()> start;
    };
    const Case required[] = {
        {"OnNextFrame: fn is required", [] { return RoutineUtils::OnNextFrameRoutine(nullptr); }},
        {"WhenTrue: act is required", [] { return RoutineUtils::WhenTrueRoutine([] { return true; }, nullptr); }},
        {"WhenNotAnimating: anim is required", [] { return RoutineUtils::WhenNotAnimatingRoutine(nullptr, [] {}); }},
    };
    for (const Case& c : required) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(FramesUntilDone(c.start()), Never);
        EXPECT_TRUE(log().Contains(c.text, Engine::LogLevel::Error));
    }
}

TEST_F(RoutineUtilsTest, AWaitOfNoTimeHasEndedWhenItsHandleIsReturned) {
    const std::function<Coroutine()> waits[] = {
        [] { return RoutineUtils::WaitForRealSeconds(0); },
        [] { return RoutineUtils::WaitForRealSeconds(-1); },
        [] { return RoutineUtils::WaitForGameSeconds(0); },
    };
    RoutineRunner* host = NewHost();
    for (const auto& start : waits) {
        Trace().clear();
        Coroutine wait = start();
        EXPECT_TRUE(wait.isDone());
        const int frame = Time::frameCount();
        // Waiting on an ended routine still costs one frame: the yield gives up the current step
        // first.
        host->StartCoroutine(Awaits(wait));
        StepFrames(1);
        EXPECT_EQ(Trace(), (Lines{"await@" + std::to_string(frame), "awaited@" + std::to_string(frame + 1)}))
            << "a routine waiting on it resumes in the next frame";
    }
}

TEST_F(RoutineUtilsTest, WhenTrueActsAtTheFirstStepItsConditionHolds) {
    int acts = 0;
    Coroutine already = RoutineUtils::WhenTrueRoutine([] { return true; }, [&acts] { ++acts; });
    EXPECT_EQ(acts, 1) << "inside the starter";
    EXPECT_TRUE(already.isDone());

    bool ready = false;
    Calls calls;
    RoutineUtils::WhenTrueRoutine([&ready] { return ready; }, calls.Recorder());
    Coroutine until = NewHost()->StartCoroutine(RoutineUtils::UntilTrue([&ready] { return ready; }));
    StepFrames(3);
    EXPECT_TRUE(calls.frames->empty());
    EXPECT_FALSE(until.isDone());
    ready = true;
    // The condition turned true between frames 3 and 4, so the first step that sees it is frame 4;
    // the two steps after it show that the action is not repeated.
    StepFrames(3);
    EXPECT_EQ(*calls.frames, std::vector<int>{4});
    EXPECT_TRUE(until.isDone());
    EXPECT_TRUE(NewHost()->StartCoroutine(RoutineUtils::UntilTrue([] { return true; })).isDone());
}

TEST_F(RoutineUtilsTest, WaitForSecondsOrTapEndsAtTheNextStepAfterATap) {
    struct Case {
        const char* name;
        float time;
        bool skip;
        int tapFrame;  // the frame whose start applies the press, or Never
        int frames;    // until the wait has ended
        int skippedCalls;
    };
    // A tap in frame 3 ends the wait at 4, the next step. The callback belongs to the tap alone:
    // it stays silent when the time runs out first, as with 0.5 seconds after two frames, and when
    // skip is passed in.
    const Case cases[] = {
        {"tap", 10, false, 3, 4, 1},
        {"no tap", 1, false, Never, 4, 0},
        {"tap after the time is up", 0.5f, false, 3, 2, 0},
        {"skip passed in", 10, true, Never, 0, 0},
        {"no time", 0, false, Never, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int skipped = 0;
        Coroutine wait = RoutineUtils::WaitForSecondsOrTap(c.time, c.skip, [&skipped] { ++skipped; });
        int frames = wait.isDone() ? 0 : Never;
        // Goes on past the end of the wait, so a late tap is still delivered. Twenty frames are 5
        // seconds, so a wait of 10 can end within them only through a tap.
        for (int frame = 1; frame <= 20; ++frame) {
            // Queued every frame, pressed or not, so the button is released again after its tap
            // frame. It comes before the step because the step's start applies it.
            Engine::Input::QueueMouseButton(0, frame == c.tapFrame);
            StepSeconds(FrameTime);
            if (frames == Never && wait.isDone()) frames = frame;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(skipped, c.skippedCalls);
    }
}

TEST_F(RoutineUtilsTest, ClipPlayerWaitsEndTheFrameThePlayerStops) {
    Engine::AnimationClip open("Open", 1.0f, Engine::WrapMode::Once);
    auto* player = SceneObject::Create("door")->AddComponent<Engine::Animation>();
    player->AddClip(&open);
    ASSERT_TRUE(player->Play("Open"));

    Calls calls;
    Coroutine whenNot = RoutineUtils::WhenNotAnimatingRoutine(player, calls.Recorder());
    Coroutine whileAnimating = RoutineUtils::WhileAnimatingRoutine(player);
    int stoppedAt = Never;
    // Twelve frames are 3 seconds for a clip of one, which leaves room to find the frame the
    // player stops in rather than assume it.
    for (int frame = 1; frame <= 12 && stoppedAt == Never; ++frame) {
        StepSeconds(FrameTime);
        if (!player->isPlaying()) stoppedAt = frame;
        EXPECT_EQ(whileAnimating.isDone(), !player->isPlaying());
    }
    ASSERT_NE(stoppedAt, Never);
    EXPECT_EQ(*calls.frames, std::vector<int>{stoppedAt});
    EXPECT_TRUE(whenNot.isDone());

    // A player that is absent, going or stopped ends the wait inside its start.
    auto* going = SceneObject::Create("going")->AddComponent<Engine::Animation>();
    going->AddClip(&open);
    going->Play("Open");
    // Still playing when its destruction is asked for, so the check below shows that a going
    // player counts as stopped even within this frame.
    Object::Destroy(going->sceneObject());
    EXPECT_TRUE(RoutineUtils::WhileAnimatingRoutine(nullptr).isDone());
    EXPECT_TRUE(RoutineUtils::WhileAnimatingRoutine(going).isDone());
    EXPECT_TRUE(RoutineUtils::WhileAnimatingRoutine(player).isDone());
}

TEST_F(RoutineUtilsTest, EaseValueWithActionHandsOverEachValueAndEndsWithTheGoal) {
    struct Case {
        const char* name;
        float start, goal, duration;
        EasingMode mode;
        EasingType type;
        std::vector<float> values;  // one a frame, the first inside the start
    };
    // With a duration of 1, t moves through 0, 0.25, 0.5, 0.75 and 1. Quadratic in-out gives 2 *
    // 0.25 * 0.25 = 0.125 at the second and 0.875 at the fourth. The step easing is at the goal
    // from t = 0.5 and ends one frame later with the goal once more, hence four values instead of
    // five.
    const Case cases[] = {
        {"linear, falling", 10, 0, 1, EasingMode::InOut, EasingType::Linear, {10, 7.5f, 5, 2.5f, 0}},
        {"quadratic in-out", 0, 1, 1, EasingMode::InOut, EasingType::Quadratic, {0, 0.125f, 0.5f, 0.875f, 1}},
        {"the goal reached before the time is up", 0, 1, 1, EasingMode::In, EasingType::Step, {0, 0, 1, 1}},
        {"equal start and goal", 3, 3, 1, EasingMode::InOut, EasingType::Linear, {3}},
        {"no duration", 0, 10, 0, EasingMode::InOut, EasingType::Linear, {10}},
        {"negative duration", 0, 10, -1, EasingMode::InOut, EasingType::Linear, {10}},
    };
    RoutineRunner* host = NewHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto values = std::make_shared<std::vector<float>>();
        Coroutine ease = host->StartCoroutine(RoutineUtils::EaseValueWithAction(
            [values](float v) { values->push_back(v); }, c.start, c.goal, c.duration, c.mode, c.type));
        // The first value comes inside the start, so n values take n - 1 frames; the cases with
        // one value end at once.
        EXPECT_EQ(FramesUntilDone(ease), static_cast<int>(c.values.size()) - 1);
        ASSERT_EQ(values->size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ((*values)[i], c.values[i]) << "value " << i;
        EXPECT_EQ(values->back(), c.goal) << "the goal itself, exactly";
    }
}

TEST_F(RoutineUtilsTest, EaseValueWithActionEndsOnTimeWhenTheStepEasingStopsShortOfTheGoal) {
    // 0.3 + (1.4 - 0.3) * 1 rounds to just below 1.4: the eased value never reaches the goal.
    const float start = 0.3f;
    const float goal = 1.4f;
    auto values = std::make_shared<std::vector<float>>();
    Coroutine ease = NewHost()->StartCoroutine(RoutineUtils::EaseValueWithAction(
        [values](float v) { values->push_back(v); }, start, goal, 1, EasingMode::InOut, EasingType::Step));
    EXPECT_EQ(FramesUntilDone(ease), 4) << "t reaches 1 after four quarter-second frames";
    ASSERT_EQ(values->size(), 5u);
    // Makes sure the rounding really falls short; if the held value met the goal, the routine
    // would end early and the end by time would go untested.
    EXPECT_LT((*values)[3], goal) << "the held value falls short";
    EXPECT_EQ(values->back(), goal);
}

TEST_F(RoutineUtilsTest, ARoutineOnAnObjectOfItsOwnLeavesTheObjectToItsCaller) {
    Engine::SceneManager::Register("RoutineUtilsNextLevel", [] {});
    SceneObject* object = RoutineUtils::StartRoutineOnUniqueSceneObject(Frames("u", 2));
    ASSERT_NE(object, nullptr);
    Ref<SceneObject> unique(object);
    EXPECT_EQ(object->name(), "Frames") << "named after the routine's function";
    EXPECT_EQ(object->transform()->parent(), RoutineUtils::instance()->transform());
    EXPECT_NE(object->GetComponent<RoutineRunner>(), nullptr);
    // Asked for while the routine is on its first yield, so its marks at frames 2 and 3 also show
    // that it runs on through the load.
    Engine::SceneManager::LoadScene("RoutineUtilsNextLevel");
    StepFrames(4);
    EXPECT_EQ(Trace(), (Lines{"u0@1", "u1@2", "u end@3"}));
    ASSERT_TRUE(unique) << "still there after the routine has ended and a scene has loaded";
    EXPECT_EQ(unique->transform()->parent(), RoutineUtils::instance()->transform());

    Trace().clear();
    SceneObject* named = RoutineUtils::StartRoutineOnUniqueSceneObject(Frames("n", 100), "Countdown");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->name(), "Countdown");
    const Lines started{"n0@" + std::to_string(Time::frameCount())};
    Object::Destroy(named);
    StepFrames(3);
    EXPECT_EQ(Trace(), started) << "destroying the object stops the routine";

    // An empty routine gives no object at all, so a caller has to check the result for null.
    EXPECT_EQ(RoutineUtils::StartRoutineOnUniqueSceneObject(Enumerator{}), nullptr);
    EXPECT_TRUE(log().Contains("no routine", Engine::LogLevel::Error));
}
