// Player movement: diagonal input, knock-back, air control and the fall speed, the pitch clamp, a paused game,
// and the out-of-bounds rule of a networked match.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Engine::Vector3;
using Testing::PlayerTest;

float Horizontal(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class PlayerMovementTest : public PlayerTest {};

TEST_F(PlayerMovementTest, DiagonalInputIsNoFasterThanStraight) {
    MakeFloor();
    MakePlayer({0, 0, 0}, false);
    for (Engine::Vector2 input : {Engine::Vector2{0, 1}, Engine::Vector2{1, 1}, Engine::Vector2{-1, 1}}) {
        bot->movement = input;
        StepSeconds(2);
        EXPECT_NEAR(Horizontal(movement->velocity), movement->moveSpeed(), 0.1f) << input.x << ", " << input.y;
        EXPECT_FLOAT_EQ(movement->velocity.y, 0);  // on the ground
    }
}

TEST_F(PlayerMovementTest, WalkingMovesAlongTheBodysFacing) {
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, false);
    player->transform()->rotation(Engine::Euler(0, 90, 0));  // facing +x
    bot->movement = {0, 1};
    StepSeconds(1);
    EXPECT_GT(player->transform()->position().x, 5);
    EXPECT_NEAR(player->transform()->position().z, 0, 1e-3f);
}

// While a knock-back runs the input has no say: the player carries on at the knocked velocity even when asking to
// walk the other way; once it ends the input takes over again.
TEST_F(PlayerMovementTest, KnockBackTakesControlForItsDuration) {
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, false);
    bot->movement = {0, -1};  // backwards, against the knock
    Step(1);
    movement->velocity = {0, 0, 0};
    movement->Knock({0, 0, 15}, 0.6f);
    StepSeconds(0.5f);
    EXPECT_NEAR(movement->velocity.z, 15, 0.2f);
    const float carried = player->transform()->position().z;
    EXPECT_GT(carried, 6.5f);
    StepSeconds(2);
    EXPECT_NEAR(movement->velocity.z, -movement->moveSpeed(), 0.2f);
}

TEST_F(PlayerMovementTest, AirControlIsHalvedAndTheFallSpeedSettles) {
    Player* player = MakePlayer({0, 100, 0}, false);  // nothing below
    StepSeconds(5);
    const float g = std::fabs(Engine::Physics::gravity().y);
    EXPECT_NEAR(movement->velocity.y, -0.4f * g, 0.05f);
    // Input in the air closes half the gap per second that it would on the ground.
    bot->movement = {0, 1};
    Step(1);  // read after this frame's steps
    const float start = Engine::Time::fixedTime();
    Step(15);
    const float dt = Engine::Time::fixedDeltaTime();
    const int steps = static_cast<int>(std::lround((Engine::Time::fixedTime() - start) / dt));
    const float closedPerStep = 10 * 0.5f * dt;  // acceleration x air factor x step
    EXPECT_NEAR(movement->velocity.z, movement->moveSpeed() * (1 - std::pow(1 - closedPerStep, steps)), 0.01f);
    EXPECT_LT(player->transform()->position().y, 100);
}

TEST_F(PlayerMovementTest, PitchIsClampedAndReadsAnglesAboveNinetyAsUp) {
    MakeFloor();
    MakePlayer({0, 0, 0}, false);
    Engine::Transform* pivot = movement->lookVector();
    auto pitch = [pivot] {
        const float x = pivot->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    };
    movement->OnLookDelta({0, 3});
    EXPECT_NEAR(pitch(), 80, 1e-3f);
    movement->OnLookDelta({0, -6});
    EXPECT_NEAR(pitch(), -80, 1e-3f);
    pivot->localEulerAngles({350, 0, 0});
    movement->OnLookDelta({0, 0.1f});
    EXPECT_NEAR(pitch(), -10 + 0.1f * PlayerMovement::RadiansToDegrees, 1e-2f);
    // A look that is not a number turns nothing.
    const float before = pitch();
    movement->OnLookDelta({std::nanf(""), 0.1f});
    EXPECT_NEAR(pitch(), before, 1e-4f);
}

TEST_F(PlayerMovementTest, APausedGameMovesNothing) {
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, false);
    bot->movement = {0, 1};
    bot->lookDelta = {0.1f, 0};
    Step(1);
    const Vector3 position = player->transform()->position();
    const float yaw = Yaw(player);
    Engine::Time::timeScale(0);
    Step(30);
    EXPECT_EQ(player->transform()->position(), position);
    EXPECT_FLOAT_EQ(Yaw(player), yaw);
}

TEST_F(PlayerMovementTest, ADeadPlayerTakesNoInputButStillStops) {
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, false);
    bot->movement = {0, 1};
    StepSeconds(1);
    player->actorHealth->isDead = true;
    StepSeconds(2);
    EXPECT_NEAR(Horizontal(movement->velocity), 0, 0.01f);
}

}  // namespace
