// Queued pointer input, the clip player's playing states, and the settable wall clock.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/testing/EngineTest.h"

using Engine::Input;

namespace {

// Drives input, clip playback and the wall clock by stepping frames by hand and checking the state
// between steps. Queued input becomes visible only after a step, and the clips and the clock
// advance with the time those steps cover, so the number and length of steps decide each expected
// value.
class InputAndClipTest : public Engine::Testing::EngineTest {};

}  // namespace

TEST_F(InputAndClipTest, APointerPressCountsInTheFrameItIsAppliedOnly) {
    Input::QueueMouseButton(0, true);
    EXPECT_FALSE(Input::PrimaryPointerDown()) << "queued input waits for the next frame";
    Step();
    EXPECT_TRUE(Input::PrimaryPointerDown());
    EXPECT_TRUE(Input::GetMouseButton(0));
    Step();
    EXPECT_FALSE(Input::PrimaryPointerDown());
    EXPECT_TRUE(Input::GetMouseButton(0)) << "still held";
    Input::QueueMouseButton(0, false);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // The mouse was released above, so the primary press seen after the next step can come only
    // from this touch.
    Input::QueueTouch(Engine::Touch{7, {10, 20}, Engine::TouchPhase::Began});
    Step();
    EXPECT_TRUE(Input::PrimaryPointerDown());
    EXPECT_EQ(Input::touchCount(), 1);
    Step();
    EXPECT_FALSE(Input::PrimaryPointerDown());
    // No further event was queued for the touch, so it stays in the list and its phase moves on
    // from Began by itself.
    EXPECT_EQ(Input::GetTouch(0).phase, Engine::TouchPhase::Stationary);
    Input::touchSupported(false);
    Input::QueueTouch(Engine::Touch{8, {0, 0}, Engine::TouchPhase::Began});
    Step();
    EXPECT_FALSE(Input::PrimaryPointerDown()) << "no touch screen: only the mouse counts";
}

TEST_F(InputAndClipTest, AClipPlayedOnceStopsAtItsLengthAndALoopPlaysOn) {
    Engine::AnimationClip once("Open", 0.5f, Engine::WrapMode::Once);
    Engine::AnimationClip loop("Idle", 0.5f, Engine::WrapMode::Loop);
    auto* player = Engine::SceneObject::Create("door")->AddComponent<Engine::Animation>();
    player->AddClip(&once);
    player->AddClip(&loop);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->Play("Open"));
    // The clip lasts 30 frames of 1/60 s. Checking after 29 and after 31 avoids frame 30, where
    // rounding in the summed time could decide the result.
    Step(29);
    EXPECT_TRUE(player->IsPlaying("Open"));
    Step(2);
    EXPECT_FALSE(player->isPlaying()) << "0.5 s at 1/60 s a frame";
    player->Play("Idle");
    // 120 frames are 2 s, four full lengths of the looping clip.
    Step(120);
    EXPECT_TRUE(player->IsPlaying("Idle"));
    EXPECT_FALSE(player->Play("Missing"));
}

TEST_F(InputAndClipTest, ThePlayerStartsItsDefaultClipWhenItGoesLive) {
    Engine::AnimationClip idle("Idle", 1.0f, Engine::WrapMode::Loop);
    Engine::SceneObject* o = Engine::SceneObject::Create("o");
    // Deactivated before the component is added, so the default clip can be assigned before the
    // player goes live. The clip is never passed to AddClip, yet it is found by its name.
    o->SetActive(false);
    auto* player = o->AddComponent<Engine::Animation>();
    player->clip = &idle;
    EXPECT_FALSE(player->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(player->IsPlaying("Idle"));
}

TEST_F(InputAndClipTest, ASetWallClockRunsOnWithTheEnginesRealTime) {
    using namespace std::chrono;
    // One second before the year ends in UTC. The 60 minute offset makes local time 00:59:59 on 1
    // January 2027, so day, month and year must all carry over.
    Engine::Time::utcNow(sys_days{year{2026} / 12 / 31} + hours(23) + minutes(59) + seconds(59));
    Engine::Time::utcOffset(minutes(60));
    EXPECT_EQ(Engine::Time::localNow(), (Engine::DateTime{2027, 1, 1, 0, 59, 59, 0}));
    // 59.0 s plus 1.5 s passes both the minute and the hour, giving 01:00:00 and 500 ms.
    StepSeconds(1.5f);
    EXPECT_EQ(Engine::Time::localNow(), (Engine::DateTime{2027, 1, 1, 1, 0, 0, 500}));
}
