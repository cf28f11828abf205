// The inventory: weapons matched by name, the next and best weapon choices, ammunition capped by the difficulty,
// and the saved-game entries.
#include <gtest/gtest.h>

#include <vector>

#include "PickupFixture.h"
#include "framework/SaveGame.h"

namespace {

// Checks a player's inventory with players and weapons built by the fixture: lookup by name,
// ammunition limits, cycling, the best choice and the saved entries. The tests rest on a list of
// three slots that start locked and empty, and a weapon is usable once it is both unlocked and
// loaded. Tests change a slot through the inventory and then read it back through Slot, which
// gives the player's own weapon at an index.
class PlayerInventoryTest : public Testing::PickupFixture {};

TEST_F(PlayerInventoryTest, MatchesWeaponsByNameAndCountsUnknownOnesAsTheFirst) {
    Player* player = MakePlayer();
    PlayerInventory& inventory = *player->inventory;
    Weapon* heldCopy = WeaponTemplate("Shotgun", 1);  // another object carrying the template's name
    Weapon* stranger = WeaponTemplate("Railgun", 9);
    EXPECT_EQ(inventory.GetWeaponIndex(heldCopy), 1);
    // An unknown weapon and a null one both give 0, so a caller cannot tell them from the real
    // first weapon by the index.
    EXPECT_EQ(inventory.GetWeaponIndex(stranger), 0);
    EXPECT_EQ(inventory.GetWeaponIndex(nullptr), 0);
    EXPECT_EQ(inventory.GetWeaponFromIndex(3), nullptr);
    EXPECT_EQ(inventory.GetWeaponFromIndex(-1), nullptr);
    EXPECT_FALSE(inventory.IsWeaponAvailable(7));

    // Unlocking and loading through the copy writes to slot 1, because the name decides which
    // entry is meant and not the object.
    inventory.UnlockWeapon(heldCopy);
    inventory.SetAmmoCount(heldCopy, 7);
    EXPECT_TRUE(inventory.IsWeaponAvailable(Slot(player, 1)));
    EXPECT_EQ(inventory.GetAmmoCount(Slot(player, 1)), 7);
    EXPECT_FALSE(inventory.IsWeaponAvailable(stranger)) << "the stranger reads the first weapon, still locked";
}

TEST_F(PlayerInventoryTest, GivenAmmunitionStopsAtTheDifficultyCapacity) {
    struct Case {
        GameSession::GameMode mode;
        GameSession::Difficulty difficulty;
        int cap;
    };
    // The last two rows separate mode from difficulty: co-op has the double capacity even on
    // Nightmare, while a multiplayer match keeps the single one even on Easy.
    const std::vector<Case> cases = {
        {GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Easy, 2 * MaxAmmo},
        {GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Medium, MaxAmmo},
        {GameSession::GameMode::Coop, GameSession::Difficulty::Nightmare, 2 * MaxAmmo},
        {GameSession::GameMode::Multiplayer, GameSession::Difficulty::Easy, MaxAmmo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.difficulty));
        GameSession* session = MakeSession(c.mode, c.difficulty);
        Player* player = MakePlayer();
        Weapon* shotgun = Slot(player, 1);
        player->inventory->GiveAmmo(shotgun, 30);
        EXPECT_EQ(player->inventory->GetAmmoCount(shotgun), 30);
        // 30 + 1000 would be 1030, so the sum is cut to the capacity and the gift is not refused.
        player->inventory->GiveAmmo(shotgun, 1000);
        EXPECT_EQ(player->inventory->GetAmmoCount(shotgun), c.cap);
        player->inventory->GiveAmmo(shotgun, -40);
        EXPECT_EQ(player->inventory->GetAmmoCount(shotgun), c.cap) << "a negative gift takes nothing";
        // The session goes at once, before the next row makes its own, so each player meets the
        // difficulty of its own row.
        Engine::Object::DestroyImmediate(session->sceneObject());
    }
}

TEST_F(PlayerInventoryTest, NextWeaponWrapsAndFallsBackToTheSelectedOne) {
    Player* player = MakePlayer();
    PlayerInventory& inventory = *player->inventory;
    player->currentWeapon = Slot(player, 2);
    EXPECT_EQ(inventory.GetNextWeapon(), Slot(player, 2)) << "nothing else is usable";

    inventory.UnlockWeapon(Slot(player, 0));
    inventory.SetAmmoCount(Slot(player, 0), 5);
    inventory.UnlockWeapon(Slot(player, 1));  // unlocked but empty: skipped
    EXPECT_EQ(inventory.GetNextWeapon(), Slot(player, 0)) << "past the end wraps to the first";
    // Backwards from 2 the search passes slot 1, which is unlocked but empty, and stops at 0.
    EXPECT_EQ(inventory.GetPreviousWeapon(), Slot(player, 0));

    player->currentWeapon = Slot(player, 0);
    EXPECT_EQ(inventory.GetPreviousWeapon(), Slot(player, 0)) << "below the first wraps to the last, then on round";
    inventory.SetAmmoCount(Slot(player, 1), 3);
    EXPECT_EQ(inventory.GetNextWeapon(), Slot(player, 1));
    EXPECT_EQ(inventory.GetPreviousWeapon(), Slot(player, 1)) << "0 -> 2 (locked) -> 1";
}

TEST_F(PlayerInventoryTest, BestWeaponIsTheHighestUsableOrElseTheFirst) {
    Player* player = MakePlayer();
    PlayerInventory& inventory = *player->inventory;
    EXPECT_EQ(inventory.GetBestWeapon(), Slot(player, 0)) << "the first, whatever its state";
    // Slot 2 is unlocked without ammunition, so the choice falls back to slot 0 although that one
    // is still locked.
    inventory.UnlockWeapon(Slot(player, 2));
    EXPECT_EQ(inventory.GetBestWeapon(), Slot(player, 0)) << "an empty weapon is not usable";
    inventory.UnlockWeapon(Slot(player, 1));
    inventory.SetAmmoCount(Slot(player, 1), 1);
    inventory.SetAmmoCount(Slot(player, 2), 1);
    // Slots 1 and 2 hold one round each, so the higher index decides.
    EXPECT_EQ(inventory.GetBestWeapon(), Slot(player, 2));
    inventory.Reset();
    EXPECT_FALSE(inventory.IsWeaponAvailable(2));
    EXPECT_EQ(inventory.GetAmmoCount(Slot(player, 2)), 0);
}

TEST_F(PlayerInventoryTest, SaveEntriesRoundTripAndExtraEntriesAreIgnored) {
    Player* player = MakePlayer();
    PlayerInventory& inventory = *player->inventory;
    inventory.UnlockWeapon(Slot(player, 1));
    inventory.SetAmmoCount(Slot(player, 1), 12);
    SaveGame::PlayerSave save;
    inventory.PopulateSaveData(save);
    const std::vector<SaveGame::InventorySave> expected = {{false, 0}, {true, 12}, {false, 0}};
    ASSERT_EQ(save.inventoryDetails.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(save.inventoryDetails[i].available, expected[i].available);
        EXPECT_EQ(save.inventoryDetails[i].ammoCount, expected[i].ammoCount);
    }

    // A second player starts with nothing, so what it holds after the load can come from the save
    // alone.
    Player* restored = MakePlayer("Restored");
    save.inventoryDetails.push_back({true, 99});  // beyond the list
    // Slot 2 was saved locked and empty; changing the entry shows that the load follows the save's
    // numbers.
    save.inventoryDetails[2] = {true, 4};
    restored->inventory->LoadFromSaveData(save);
    EXPECT_TRUE(restored->inventory->IsWeaponAvailable(1));
    EXPECT_EQ(restored->inventory->GetAmmoCount(Slot(restored, 1)), 12);
    EXPECT_EQ(restored->inventory->GetAmmoCount(Slot(restored, 2)), 4);

    save.inventoryDetails[1] = {true, -50};  // a damaged file
    // Loading again over the 12 rounds already there must replace them: the negative count becomes
    // 0 and does not leave the old value.
    restored->inventory->LoadFromSaveData(save);
    EXPECT_EQ(restored->inventory->GetAmmoCount(Slot(restored, 1)), 0);
}

}  // namespace

namespace {

// Keeps the timed refill in a suite of its own, on the same fixture.
class PlayerInventoryRechargeTest : public Testing::PickupFixture {};

TEST_F(PlayerInventoryRechargeTest, RefillsOneUnitPerRateUpToCapacityAndPausesWhileFiring) {
    MakeSession(GameSession::GameMode::SinglePlayer, GameSession::Difficulty::Medium);
    Player* player = MakePlayer();
    Weapon* launcher = Slot(player, 2);
    launcher->hasRechargeableAmmo = true;
    // The rate is the seconds per unit: 0.5 gives one unit every 30 frames of a sixtieth of a
    // second.
    launcher->rechargeAmmoRate = 0.5f;
    launcher->maxAmmo = 3;
    Weapon* locked = Slot(player, 1);
    locked->hasRechargeableAmmo = true;
    player->inventory->UnlockWeapon(launcher);
    player->inventory->SetAmmoCount(launcher, 1);
    player->currentWeapon = launcher;

    launcher->isTriggerPulled = true;  // firing with ammunition left: no refill
    // Two seconds would be worth four units at this rate, so an unchanged count shows that the
    // trigger holds the refill back.
    Step(120);
    EXPECT_EQ(player->inventory->GetAmmoCount(launcher), 1);

    launcher->isTriggerPulled = false;
    Step(31);  // a little over half a second
    EXPECT_EQ(player->inventory->GetAmmoCount(launcher), 1 + 1);
    // Ten seconds are worth twenty units, but from 2 there is room for just one more.
    Step(600);
    EXPECT_EQ(player->inventory->GetAmmoCount(launcher), 3) << "never above capacity";
    EXPECT_EQ(player->inventory->GetAmmoCount(locked), 0) << "a locked weapon is not refilled";

    player->actorHealth->isDead = true;
    // Emptying the launcher leaves room for a refill, so a count that stays at 0 is due to the
    // death and not to the capacity.
    player->inventory->SetAmmoCount(launcher, 0);
    Step(120);
    EXPECT_EQ(player->inventory->GetAmmoCount(launcher), 0) << "the dead refill nothing";
}

}  // namespace
