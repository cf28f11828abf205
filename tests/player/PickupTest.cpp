// Pickups offline: who may take a reward (full health is the starting health), ammunition by difficulty, a weapon
// pickup without a partner, the dropped weapon's reward, and a taken pickup returning on a level restart.
#include <gtest/gtest.h>

#include <vector>

#include "PickupFixture.h"
#include "engine/core/Ref.h"

namespace {

// The co-op sharing of a weapon pickup between the partners the game spawns is in PickupInPlayTest.
class PickupTest : public Testing::PickupFixture {};

TEST_F(PickupTest, AmmunitionRewardDependsOnDifficultyOutsideMatches) {
    struct Case {
        GameSession::GameMode mode;
        GameSession::Difficulty difficulty;
        int given;
    };
    // The base reward is 20. Easy and Nightmare double it to 40 in single player, Medium and Hard
    // leave it, and a match stays at 20 even on Easy.
    const std::vector<Case> cases = {
        {GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Easy, 40},
        {GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Nightmare, 40},
        {GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Medium, 20},
        {GameSession::GameMode::Coop, GameSession::Difficulty::Hard, 20},
        {GameSession::GameMode::Multiplayer, GameSession::Difficulty::Easy, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.difficulty));
        GameSession* session = MakeSession(c.mode, c.difficulty);
        Player* player = MakePlayer();
        Pickup* pickup = MakePickup(Pickup::RewardType::Ammo, Slot(player, 1));
        // Lets the pickup start up with this case's session in place before its adjusted amount is
        // read.
        Step(1);
        EXPECT_EQ(pickup->adjustedRewardedAmmo(), c.given);
        ASSERT_TRUE(pickup->CanReward(*player));
        pickup->OnPlayerEntered(*player);
        EXPECT_EQ(player->inventory->GetAmmoCount(Slot(player, 1)), c.given);
        EXPECT_FALSE(pickup->canPickup());
        // Destroyed at once, so that the next case's session is the only one when its player and
        // pickup are made.
        Engine::Object::DestroyImmediate(session->sceneObject());
    }
}

TEST_F(PickupTest, FullAmmunitionOrFullStartingHealthRefusesTheReward) {
    MakeSession(GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Medium);
    Player* player = MakePlayer();
    Pickup* ammo = MakePickup(Pickup::RewardType::Ammo, Slot(player, 1));
    Pickup* medkit = MakePickup(Pickup::RewardType::Health);
    Step(1);
    // On Medium the capacity is the unadjusted 50, so this fills the slot exactly.
    player->inventory->SetAmmoCount(Slot(player, 1), MaxAmmo);
    EXPECT_FALSE(ammo->CanReward(*player));
    // Entering must refuse by the same rule as CanReward: a full player walks through and the
    // pickup stays.
    ammo->OnPlayerEntered(*player);
    EXPECT_TRUE(ammo->canPickup()) << "walked through, not taken";

    struct Case {
        int startingHealth;
        float health;
        bool rewarded;
    };
    // Full is the template's starting health, not 100.
    const std::vector<Case> cases = {{100, 100, false}, {100, 99, true}, {150, 100, true}, {150, 150, false},
                                     {80, 80, false}, {80, 79, true}};
    for (const Case& c : cases) {
        // Joins both values into one number for a failure message: a starting health of 150 with a
        // health of 100 reads 150100.
        SCOPED_TRACE(c.startingHealth * 1000 + static_cast<int>(c.health));
        player->actorHealth->_startingHealth = c.startingHealth;
        player->actorHealth->health = c.health;
        // CanReward only asks and takes nothing, so one medkit serves the whole table and is still
        // there for the real pickup below.
        EXPECT_EQ(medkit->CanReward(*player), c.rewarded);
    }
    player->actorHealth->_startingHealth = 150;
    // Only 10 points are missing, so the result shows the cap and not the size of the medkit's
    // reward.
    player->actorHealth->health = 140;
    medkit->OnPlayerEntered(*player);
    EXPECT_FLOAT_EQ(player->actorHealth->health, 150) << "capped at the starting health";
    EXPECT_FALSE(medkit->canPickup());
}

TEST_F(PickupTest, WeaponPickupWithoutPartnerRewardsOnlyBelowCapacity) {
    MakeSession(GameSession::GameMode::Coop, GameSession::Difficulty::Medium);
    Player* player = MakePlayer();
    Pickup* pickup = MakePickup(Pickup::RewardType::Weapon, Slot(player, 1));
    Step(1);
    // With the weapon already unlocked, ammunition alone decides whether the pickup has anything
    // to give.
    player->inventory->UnlockWeapon(Slot(player, 1));
    player->inventory->SetAmmoCount(Slot(player, 1), MaxAmmo);
    EXPECT_FALSE(pickup->CanReward(*player));
    // One round below capacity is enough: the pickup is used up although only 1 of its rounds
    // fits, 49 becoming 50.
    player->inventory->SetAmmoCount(Slot(player, 1), MaxAmmo - 1);
    EXPECT_TRUE(pickup->CanReward(*player));
    pickup->OnPlayerEntered(*player);
    EXPECT_EQ(player->inventory->GetAmmoCount(Slot(player, 1)), MaxAmmo);
    EXPECT_FALSE(pickup->canPickup());
}

TEST_F(PickupTest, DroppedWeaponGivesAtMostWhatItsOwnerHadLeft) {
    Pickup* pickup = MakePickup(Pickup::RewardType::Ammo);
    // Lowers the configured 20 to 7. The later call with 500 changes nothing, because the smaller
    // amount stays.
    pickup->SetAmmoReward(7);
    EXPECT_EQ(pickup->rewardedAmmo(), 7);
    pickup->SetAmmoReward(500);
    EXPECT_EQ(pickup->rewardedAmmo(), 7) << "never raised";
}

TEST_F(PickupTest, TakenPickupHidesItsModelAndReturnsOnRestart) {
    MakeSession(GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Medium);
    Player* player = MakePlayer();
    Pickup* pickup = MakePickup(Pickup::RewardType::Ammo, Slot(player, 0));
    Step(1);
    pickup->OnPlayerEntered(*player);
    EXPECT_FALSE(pickup->_model->activeSelf());
    // 1200 frames, 20 s of game time, in which a timed return would have had its chance.
    Step(60 * 20);
    EXPECT_FALSE(pickup->canPickup()) << "outside matches only a restart brings it back";
    // Only the model child was switched off. The pickup's own object stays active and can still
    // receive the message.
    pickup->sceneObject()->SendMessage("OnRestartLevel");
    EXPECT_TRUE(pickup->canPickup());
    EXPECT_TRUE(pickup->_model->activeSelf());
}

TEST_F(PickupTest, TemporaryPickupIsRemovedWhenTakenOrWhenItsLifetimeEnds) {
    MakeSession(GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Medium);
    Player* player = MakePlayer();
    Pickup* taken = MakePickup(Pickup::RewardType::Ammo, Slot(player, 0));
    taken->_isTemporaryPickup = true;
    Pickup* left = MakePickup(Pickup::RewardType::Ammo, Slot(player, 0));
    left->_isTemporaryPickup = true;
    left->_temporaryPickupDuration = 1;
    // A Ref turns false when its object is destroyed, so it can be tested after the pickup is
    // gone, when a plain pointer could not.
    const Engine::Ref<Engine::SceneObject> leftObject = left->sceneObject();
    Step(1);
    taken->OnPlayerEntered(*player);
    EXPECT_TRUE(taken->sceneObject()->isDestroyed());
    // With the first step this makes 31 frames, about 0.52 s of the 1 s lifetime. The 40 frames
    // after it bring the total to 71, about 1.18 s.
    Step(30);
    EXPECT_TRUE(leftObject);
    Step(40);
    EXPECT_FALSE(leftObject) << "gone once its lifetime ended";
}

}  // namespace
