// The pausable animation carrying the game clock's time scale and its own factors onto the clip player's states.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "framework/GameTime.h"
#include "framework/PausableAnimation.h"

using Engine::Animation;
using Engine::AnimationClip;

namespace {

// Checks how speed factors reach the states of a clip player. The fixture puts a player with two
// looping clips and the component under test on one object; the tests change a factor or the game
// clock, step the engine and read the states' speed and time. Speeds are read only after a step,
// which gives the component a frame to write them. The log is the second witness, telling a
// refused factor from one that is held.
constexpr float Frame = 1.0f / 60.0f;
constexpr float Tolerance = 1e-5f;
constexpr const char* NotFound = "Animation state key not found";

class PausableAnimationTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::SceneObject* o = Engine::SceneObject::Create("machine");
        player = o->AddComponent<Animation>();
        player->AddClip(&walk);
        player->AddClip(&idle);
        pausable = o->AddComponent<PausableAnimation>();
    }

    // Plays both states at once, from their starts.
    void PlayBoth() {
        player->GetState("Walk")->enabled = true;
        player->GetState("Idle")->enabled = true;
        player->GetState("Walk")->time = 0;
        player->GetState("Idle")->time = 0;
    }
    float Speed(const char* state) { return player->GetState(state)->speed; }
    float TimeOf(const char* state) { return player->GetState(state)->time; }

    // Loops of length 100, so the few frames stepped here never reach the wrap and the times can
    // be compared directly with a frame count.
    AnimationClip walk{"Walk", 100, Engine::WrapMode::Loop};
    AnimationClip idle{"Idle", 100, Engine::WrapMode::Loop};
    Animation* player = nullptr;
    PausableAnimation* pausable = nullptr;
};

}  // namespace

TEST_F(PausableAnimationTest, EveryStateTakesItsFactorTimesTheGameClocksScale) {
    EXPECT_EQ(pausable->animation(), player);
    GameTime::timeScale(0.5f);
    // Walk's factor 2 times the scale 0.5 gives speed 1; Idle was given no factor, counts as 1 and
    // gets 0.5.
    pausable->SetSpeed("Walk", 2);
    Step(1);
    EXPECT_FLOAT_EQ(Speed("Walk"), 1);
    EXPECT_FLOAT_EQ(Speed("Idle"), 0.5f);

    PlayBoth();
    Step(10);
    EXPECT_NEAR(TimeOf("Walk"), 10 * Frame, Tolerance);
    EXPECT_NEAR(TimeOf("Idle"), 10 * Frame * 0.5f, Tolerance);

    GameTime::timeScale(0);
    Step(1);
    EXPECT_FLOAT_EQ(Speed("Walk"), 0);
    EXPECT_FLOAT_EQ(Speed("Idle"), 0);
    // Read only after the step that brought the speeds to 0, so a last movement in that step can't
    // spoil the comparison with the ten frames that follow.
    const float walkAt = TimeOf("Walk"), idleAt = TimeOf("Idle");
    Step(10);
    EXPECT_FLOAT_EQ(TimeOf("Walk"), walkAt) << "the game clock stands still while the engine's runs on";
    EXPECT_FLOAT_EQ(TimeOf("Idle"), idleAt);
}

TEST_F(PausableAnimationTest, GettingAnUnsetStateReadsOneAndKeepsItFromThenOn) {
    EXPECT_FLOAT_EQ(pausable->GetSpeed("Idle"), 1);
    // The factor is held now, so it stays settable once the player no longer has the state.
    player->RemoveClip("Idle");
    pausable->SetSpeed("Idle", 3);
    EXPECT_FLOAT_EQ(pausable->GetSpeed("Idle"), 3);
    EXPECT_FALSE(log().Contains(NotFound));
}

TEST_F(PausableAnimationTest, AStateThePlayerDoesNotHaveIsWarnedAboutAndChangesNothing) {
    // The factor 4 is dropped, not kept for later: the reads below give 1, and so does the speed
    // once the clip is there.
    pausable->SetSpeed("Run", 4);
    EXPECT_TRUE(log().Contains(NotFound, Engine::LogLevel::Warning));
    log().Clear();
    EXPECT_FLOAT_EQ(pausable->GetSpeed("Run"), 1);
    EXPECT_TRUE(log().Contains(NotFound, Engine::LogLevel::Warning));
    log().Clear();
    // Asked a second time with an empty log, since a first read that had stored its 1 would keep
    // this one from warning.
    EXPECT_FLOAT_EQ(pausable->GetSpeed("Run"), 1);
    EXPECT_TRUE(log().Contains(NotFound, Engine::LogLevel::Warning)) << "nothing was added for it";
    // Adding the state later gives it factor 1.
    AnimationClip run("Run", 1, Engine::WrapMode::Loop);
    player->AddClip(&run);
    Step(1);
    EXPECT_FLOAT_EQ(Speed("Run"), 1);
}

TEST_F(PausableAnimationTest, WithoutAPlayerItDoesNothing) {
    auto* alone = Engine::SceneObject::Create("alone")->AddComponent<PausableAnimation>();
    EXPECT_EQ(alone->animation(), nullptr);
    Step(1);
    alone->SetSpeed("Walk", 2);
    EXPECT_TRUE(log().Contains(NotFound, Engine::LogLevel::Warning));
}
