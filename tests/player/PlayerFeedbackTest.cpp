// The view feedback: which shakes replace a running one, shakes weakened by distance, the shake and colour a hit
// gives.
#include <memory>

#include <gtest/gtest.h>

#include "player/DamageInfo.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Testing::PlayerTest;

class PlayerFeedbackTest : public PlayerTest {};

// A shake of 0.5 for 1 s at 40 % done has strength 0.3: only a stronger intensity replaces it.
TEST_F(PlayerFeedbackTest, OnlyAStrongerShakeReplacesTheRunningOne) {
    struct Case {
        float intensity;
        bool replaces;
    };
    for (const Case c : {Case{0.25f, false}, Case{0.3f - 0.01f, false}, Case{0.4f, true}}) {
        Player* player = MakePlayer({0, 0, 0}, false);
        player->ShakeScreen(0.5f, 1);
        StepSeconds(0.4f);
        EXPECT_NEAR(player->shakeStrength(), 0.3f, 0.01f);
        player->ShakeScreen(c.intensity, 2);
        EXPECT_FLOAT_EQ(player->shakeIntensity(), c.replaces ? c.intensity : 0.5f) << c.intensity;
        Engine::Object::DestroyImmediate(player->sceneObject());
    }
}

TEST_F(PlayerFeedbackTest, AShakeFromAfarIsWeakenedAndNoneBeyondItsReach) {
    const std::pair<float, float> cases[] = {{0, 0.8f}, {5, 0.4f}, {10, 0}, {20, 0}};
    for (const auto& [distance, intensity] : cases) {
        Player* player = MakePlayer({0, 0, 0}, false);
        player->ShakeFromPosition({distance, 0, 0}, 0.8f, 1, 10);
        EXPECT_NEAR(player->shakeIntensity(), intensity, 1e-5f) << distance;
        Engine::Object::DestroyImmediate(player->sceneObject());
    }
}

TEST(PlayerSaturation, DrainsBelowAQuarterOfHealth) {
    const std::pair<float, float> cases[] = {{100, 1}, {25, 1}, {10, 0.4f}, {0, 0}, {-5, 0}};
    for (const auto& [health, saturation] : cases) EXPECT_FLOAT_EQ(Player::SaturationFor(health), saturation) << health;
}

// A hit shakes by its size (intensity damage x 0.1 up to 1, for damage x 0.01 s within 0.1 to 0.25 s) and sets the
// colour from the health left; a dead player feels nothing.
TEST_F(PlayerFeedbackTest, AHitShakesByItsSizeAndDrainsTheColour) {
    Player* player = MakePlayer({0, 0, 0}, false);
    auto hit = std::make_shared<DamageInfo>();
    hit->damageAmount = 5;
    player->actorHealth->health = 10;
    player->OnDamageInflicted(hit);
    EXPECT_FLOAT_EQ(player->shakeIntensity(), 0.5f);
    EXPECT_NEAR(player->shakeStrength(), 0.5f * 0.1f, 1e-6f);  // 0.1 s, the shortest
    EXPECT_FLOAT_EQ(player->saturation(), 0.4f);

    hit->damageAmount = 40;
    player->OnDamageInflicted(hit);
    EXPECT_FLOAT_EQ(player->shakeIntensity(), 1);
    EXPECT_NEAR(player->shakeStrength(), 0.25f, 1e-6f);  // 0.25 s, the longest

    player->actorHealth->health = 30;
    player->OnHealthRewarded(20);
    EXPECT_FLOAT_EQ(player->saturation(), 1);

    player->actorHealth->isDead = true;
    player->actorHealth->health = 0;
    StepSeconds(1);
    player->OnDamageInflicted(hit);
    EXPECT_FLOAT_EQ(player->shakeStrength(), 0);
    EXPECT_FLOAT_EQ(player->saturation(), 1);
}

}  // namespace
