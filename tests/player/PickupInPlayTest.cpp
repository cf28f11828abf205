// E1M1's shotgun pickup in play: the player who takes it finds an item, and in co-op it waits for the partner the
// game spawned until both players hold the shotgun.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/ScoreController.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

// Sends players through E1M1 in a started game and moves their bodies into the pickup's volume, so
// the reward is reached through the physics and not by calling the pickup directly. A test starts
// the game, steps until the level is playing, and only then looks up the players and the pickup,
// asserting that they were found. After a move it compares three records of the same event: the
// player's inventory, whether the pickup can still be taken, and the items counted in the player's
// score.
class PickupInPlayTest : public CampaignRoadTest {
protected:
    static Pickup* LevelsShotgun() {
        Engine::SceneObject* object = Engine::SceneObject::Find("ShotgunPickup");
        return object ? object->GetComponent<Pickup>() : nullptr;
    }
    static Player* LocalPlayer(int index) { return PlayerManager::instance()->GetLocalPlayer(index); }
    static int ItemsFound(const Player* player) {
        // A missing score gives -1, so expecting 0 before the pickup is taken also shows that the
        // player has a score.
        const auto score = ScoreController::instance()->GetScore(player->playerInfo);
        return score ? score->itemsFound : -1;
    }

    // Moves the player's body into the pickup's volume, or far from it, and lets the physics see it.
    void Move(Player* player, const Engine::Vector3& to) {
        Engine::SceneObject* object = player->sceneObject();
        GiveBody(object);
        auto* body = object->GetComponent<Engine::Rigidbody>();
        // The body is added on the first move and reused later. Kinematic means that gravity and
        // contacts don't shift it from where the test puts it.
        if (!body) {
            body = object->AddComponent<Engine::Rigidbody>();
            body->isKinematic(true);
        }
        body->position(to);
        Step(2);
    }
    void WalkInto(Player* player, const Pickup* pickup) { Move(player, pickup->transform()->position()); }

    static inline const Engine::Vector3 Away{0, 1, -6};
};

TEST_F(PickupInPlayTest, TakingTheLevelsShotgunFindsAnItem) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    Player* player = LocalPlayer(0);
    Pickup* pickup = LevelsShotgun();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(pickup, nullptr);
    const Weapon* shotgun = pickup->_rewardedWeapon.get();
    ASSERT_NE(shotgun, nullptr);
    // If the player already held the shotgun here, the check after the walk would pass without the
    // pickup giving anything.
    ASSERT_FALSE(player->inventory->IsWeaponAvailable(shotgun));
    EXPECT_EQ(ItemsFound(player), 0);

    WalkInto(player, pickup);
    EXPECT_TRUE(player->inventory->IsWeaponAvailable(shotgun));
    EXPECT_FALSE(pickup->canPickup());
    EXPECT_EQ(ItemsFound(player), 1);
}

TEST_F(PickupInPlayTest, InCoopTheShotgunWaitsForThePartnerThenBothHaveIt) {
    StartNewGameAt("E1M1", true, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    Player* first = LocalPlayer(0);
    Player* second = LocalPlayer(1);
    Pickup* pickup = LevelsShotgun();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(pickup, nullptr);
    const Weapon* shotgun = pickup->_rewardedWeapon.get();

    WalkInto(first, pickup);
    EXPECT_TRUE(first->inventory->IsWeaponAvailable(shotgun));
    EXPECT_EQ(first->inventory->GetAmmoCount(shotgun), pickup->adjustedRewardedAmmo());
    EXPECT_TRUE(pickup->canPickup()) << "left for the partner, who lacks it";
    // canPickup tells whether the pickup is still there, CanReward whether it has something for
    // this player. After the first player's visit the two differ.
    EXPECT_FALSE(pickup->CanReward(*first)) << "held already while the partner lacks it";
    // With the first player out of the volume, what follows comes from the second player's entry
    // alone.
    Move(first, Away);

    WalkInto(second, pickup);
    EXPECT_TRUE(second->inventory->IsWeaponAvailable(shotgun)) << "the partner received the weapon";
    EXPECT_FALSE(pickup->canPickup()) << "both have it now";
    EXPECT_EQ(ItemsFound(first), 1);
    EXPECT_EQ(ItemsFound(second), 1);
}

}  // namespace
