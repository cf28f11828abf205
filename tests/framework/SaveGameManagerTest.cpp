// The save manager: the first start, slot numbering and selection across restarts, saving at a level's end with any
// number of local players, a save the store refuses, clearing slots, the validity rule and the stored element tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/XmlRecordSerializer.h"
#include "tests/framework/SaveGameTestWorld.h"

namespace {

using Engine::LogLevel;
using Engine::PlayerPrefs;
using Framework::SaveSystem;
using Mode = GameSession::GameMode;

// Drives the save manager against the real store and checks each result twice, through the
// manager's own accessors and by reading the slot back through SaveSystem. Most tests put records
// into the store first, then start a manager, add a session and local players where needed, select
// a slot and save or clear. Restart followed by a second StartManager plays the part of the next
// run of the game, so whatever is expected after it has to come from the store. Index i of a
// single-player slot is store slot 60 + i, and of a co-op slot 63 + i.
constexpr int SinglePlayerSlots[] = {60, 61, 62};
constexpr int CoopSlots[] = {63, 64, 65};

// The stored form another build reads: element names, their order, the nil entry and the enumeration's member name.
constexpr const char* GoldenSave = R"(<?xml version="1.0" encoding="utf-8"?>
<SaveGame xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <players>
    <PlayerSave>
      <inventoryDetails>
        <InventorySave>
          <available>true</available>
          <ammoCount>0</ammoCount>
        </InventorySave>
        <InventorySave>
          <available>true</available>
          <ammoCount>24</ammoCount>
        </InventorySave>
        <InventorySave>
          <available>false</available>
          <ammoCount>0</ammoCount>
        </InventorySave>
        <InventorySave>
          <available>false</available>
          <ammoCount>0</ammoCount>
        </InventorySave>
      </inventoryDetails>
      <currentWeaponIndex>1</currentWeaponIndex>
      <playerHealth>87.5</playerHealth>
    </PlayerSave>
    <PlayerSave xsi:nil="true" />
  </players>
  <currentLevel>E1M2</currentLevel>
  <difficulty>Hard</difficulty>
</SaveGame>
)";

}  // namespace

// An empty store must still leave the manager usable: a single-player slot selected, settings at
// their first values, and no save offered.
TEST_F(SaveGameTest, FirstStartOnAnEmptyStoreSelectsSlotZeroAndStoresTheSettings) {
    SaveGameManager* manager = StartManager();

    for (int slot : SinglePlayerSlots) EXPECT_FALSE(SaveSystem::SaveSlotUsed(slot)) << slot;
    for (int slot : CoopSlots) EXPECT_FALSE(SaveSystem::SaveSlotUsed(slot)) << slot;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->GetSingleplayerSaveGame(i), nullptr);
        EXPECT_EQ(manager->GetMultiplayerSaveGame(i), nullptr);
    }
    EXPECT_EQ(manager->currentSave(), nullptr);
    // The fallback is -1, so a choice that was not written would read as -1 and could not be
    // mistaken for slot 0.
    EXPECT_EQ(PlayerPrefs::GetInt("CURRENT_SAVE_SLOT", -1), 0);
    // A slot counts as selected even while it holds no save: slot 0 is chosen here although
    // currentSave is null. Co-op gets no such default.
    EXPECT_TRUE(manager->IsSaveSlotSelected(false));
    EXPECT_FALSE(manager->IsSaveSlotSelected(true));

    // ASSERT ends the test on a wrong size, because entry 0 is dereferenced below.
    ASSERT_EQ(manager->globalSaveData.size(), 4u);
    // Collects the raw addresses to prove the four settings entries are separate objects. If one
    // object were shared by all four, every null check would pass but the set would hold a single
    // address.
    std::set<GlobalSaveData*> distinct;
    for (const auto& entry : manager->globalSaveData) {
        ASSERT_NE(entry, nullptr);
        distinct.insert(entry.get());
    }
    EXPECT_EQ(distinct.size(), 4u);
    const GlobalSaveData& first = *manager->globalSaveData[0];
    EXPECT_FLOAT_EQ(first.brightness, 1.4f);
    EXPECT_EQ(first.lookSensitivity, 30);
    EXPECT_TRUE(first.autoAim);
    EXPECT_FALSE(first.shouldShowAds);
    // Written back at once, so the next start reads it.
    const auto stored = SaveSystem::LoadGameData<GlobalSaveData>(SaveGameManager::globalSaveSlot);
    ASSERT_NE(stored, nullptr);
    EXPECT_FLOAT_EQ(stored->brightness, 1.4f);
    EXPECT_EQ(manager->PlayerName(), "Player");
}

TEST_F(SaveGameTest, SlotIndexesFollowTheNumberOfSlots) {
    SaveGameManager* manager = StartManager();
    struct Case {
        bool isCoop;
        int slotIndex;
        int storeSlot;
    };
    // The two ranges touch, so a bad index must give -1 and not the plain sum: single-player index
    // 3 would be 60 + 3 = 63, the first co-op slot, and co-op index -1 would be 63 - 1 = 62, the
    // last single-player slot.
    const Case cases[] = {{false, 0, 60}, {false, 2, 62}, {true, 0, 63}, {true, 2, 65},
                          {false, 3, -1}, {true, 3, -1},  {false, -1, -1}, {true, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isCoop << " " << c.slotIndex);
        EXPECT_EQ(manager->GetSaveSlotIndex(c.isCoop, c.slotIndex), c.storeSlot);
    }
}

TEST_F(SaveGameTest, IsSaveValidNeedsALevelAndEveryRequiredPlayerAliveWithTheWholeInventory) {
    struct Case {
        const char* what;
        // Edits the save in place. The lambdas capture nothing, which is what lets them convert to
        // this plain function pointer.
        void (*change)(SaveGame&);
        // How many players, counted from the first entry, must pass the check. Entries beyond that
        // number are ignored, so a dead or empty second player matters only when this is 2.
        int required;
        bool valid;
    };
    const Case cases[] = {
        {"valid", [](SaveGame&) {}, 1, true},
        {"valid for two", [](SaveGame&) {}, 2, true},
        {"no level", [](SaveGame& s) { s.currentLevel.clear(); }, 1, false},
        {"health 0", [](SaveGame& s) { s.players[0]->playerHealth = 0; }, 1, false},
        {"health 100", [](SaveGame& s) { s.players[0]->playerHealth = 100; }, 1, true},
        {"health above 100", [](SaveGame& s) { s.players[0]->playerHealth = 100.5f; }, 1, false},
        {"health NaN", [](SaveGame& s) { s.players[0]->playerHealth = std::numeric_limits<float>::quiet_NaN(); }, 1,
         false},
        {"three weapons", [](SaveGame& s) { s.players[0]->inventoryDetails.resize(3); }, 1, false},
        {"second player empty, one needed", [](SaveGame& s) { s.players[1] = nullptr; }, 1, true},
        {"second player empty, two needed", [](SaveGame& s) { s.players[1] = nullptr; }, 2, false},
        {"one entry, two needed", [](SaveGame& s) { s.players.resize(1); }, 2, false},
        {"no entries", [](SaveGame& s) { s.players.clear(); }, 1, false},
        {"second player dead, one needed", [](SaveGame& s) { s.players[1]->playerHealth = -5; }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case with two live players at health 50 and four weapons each, so a
        // case breaks exactly one thing and no change carries over to the next.
        auto save = ValidSave("E1M1", 2);
        c.change(*save);
        // Health must be above 0 and at most 100. NaN fails every comparison, so the rule has to
        // ask whether health lies inside the range; a test for being outside it would let NaN
        // through.
        EXPECT_EQ(SaveGameManager::IsSaveValid(save, c.required), c.valid);
    }
    EXPECT_FALSE(SaveGameManager::IsSaveValid(nullptr, 1));
}

TEST_F(SaveGameTest, StartKeepsTheStoredSlotOrSelectsTheFirstValidOne) {
    struct Case {
        const char* what;
        int storedCurrent;  // -2: no stored choice
        std::vector<int> validSlots;
        std::vector<int> invalidSlots;  // present but not valid
        int selected;
    };
    // A stored choice is kept only if its slot holds a valid save; otherwise the lowest valid slot
    // wins. With 0 stored, a dead player in slot 0 and a valid save in slot 2, the start selects
    // 2. With nothing valid it falls back to 0.
    const Case cases[] = {
        {"stored slot valid", 2, {2}, {}, 2},
        {"stored slot empty", 2, {1}, {}, 1},
        {"stored slot invalid", 0, {2}, {0}, 2},
        {"no stored choice", -2, {1, 2}, {}, 1},
        {"stored -1", -1, {2}, {}, 2},
        {"stored choice out of range", 7, {1}, {}, 1},
        {"nothing valid", 2, {}, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run in one test on one store, so the saves and the choice of the case before
        // must go first.
        PlayerPrefs::DeleteAll();
        // With -2 the key stays absent, which is a different case from a stored -1.
        if (c.storedCurrent != -2) PlayerPrefs::SetInt("CURRENT_SAVE_SLOT", c.storedCurrent);
        // The level name carries the slot index, so the check at the end can tell which slot the
        // current save came from.
        for (int i : c.validSlots) SaveSystem::SaveGameData(60 + i, ValidSave("Level" + std::to_string(i)));
        for (int i : c.invalidSlots) {
            auto dead = ValidSave("Dead" + std::to_string(i));
            dead->players[0]->playerHealth = 0;
            SaveSystem::SaveGameData(60 + i, dead);
        }
        Restart();
        Framework::RegisterTypes();
        SaveGameManager* manager = StartManager();
        EXPECT_EQ(PlayerPrefs::GetInt("CURRENT_SAVE_SLOT", -1), c.selected);
        const auto current = manager->currentSave();
        // Here index 0 is selected and its slot does hold a record, but its player is dead, so no
        // current save is offered.
        if (c.validSlots.empty()) {
            EXPECT_EQ(current, nullptr);
        } else {
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current->currentLevel, "Level" + std::to_string(c.selected));
        }
    }
}

// Only the single-player choice is written to the preferences; the co-op choice lasts as long as
// the run.
TEST_F(SaveGameTest, TheSelectedSinglePlayerSlotSurvivesARestartAndTheCoopSlotDoesNot) {
    SaveGameManager* manager = StartManager();
    AddLocalPlayer(80, {{"Fists", true, 0}, {"Pistol", true, 20}, {"Shotgun", false, 0}, {"Rifle", false, 0}},
                   "Pistol");
    // Each kind of slot has its own selection. Choosing co-op slot 1 next does not disturb this
    // one, and since no co-op session is made the save below goes to 60 + 2 = 62.
    manager->SelectSlot(false, 2);
    manager->SelectSlot(true, 1);
    manager->SelectSlot(false, 3);  // out of range: ignored
    manager->SelectSlot(true, -1);
    EXPECT_EQ(PlayerPrefs::GetInt("CURRENT_SAVE_SLOT", -1), 2);
    manager->Save(Level("E1M3"));
    ASSERT_TRUE(SaveSystem::SaveSlotUsed(62));

    Restart();
    Framework::RegisterTypes();
    manager = StartManager();
    const auto current = manager->currentSave();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->currentLevel, "E1M3");
    EXPECT_EQ(PlayerPrefs::GetInt("CURRENT_SAVE_SLOT", -1), 2);
    EXPECT_FALSE(manager->IsSaveSlotSelected(true));
}

TEST_F(SaveGameTest, SaveWritesTheLevelTheDifficultyAndThePlayersState) {
    SaveGameManager* manager = StartManager();
    MakeSession(Mode::SinglePlayer, 1, GameSession::Difficulty::Nightmare);
    AddLocalPlayer(72.5f,
                   {{"Fists", true, 0}, {"Pistol", true, 20}, {"Shotgun", true, 6}, {"Rifle", false, 0},
                    {"Launcher", false, 3}},
                   "Shotgun");
    manager->SelectSlot(false, 1);
    manager->Save(Level("E2M1"));

    const auto stored = SaveSystem::LoadGameData<SaveGame>(61);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->currentLevel, "E2M1");
    EXPECT_EQ(stored->difficulty, GameSession::Difficulty::Nightmare);
    // A saved game has at least two player entries, so a single player is stored with an empty
    // second one.
    ASSERT_EQ(stored->players.size(), 2u);
    ASSERT_NE(stored->players[0], nullptr);
    EXPECT_EQ(stored->players[1], nullptr);
    const SaveGame::PlayerSave& player = *stored->players[0];
    EXPECT_FLOAT_EQ(player.playerHealth, 72.5f);
    // Shotgun is third in the inventory, hence index 2. The fixture equips a different object with
    // the same name, so a search by pointer would not find it.
    EXPECT_EQ(player.currentWeaponIndex, 2);
    ASSERT_EQ(player.inventoryDetails.size(), 5u);
    // Held and ammo are stored independently: the Launcher is not held yet keeps its 3 rounds. The
    // fifth weapon also shows that the list follows the inventory's length and is not cut to four.
    const bool held[] = {true, true, true, false, false};
    const int ammo[] = {0, 20, 6, 0, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(player.inventoryDetails[i].available, held[i]) << i;
        EXPECT_EQ(player.inventoryDetails[i].ammoCount, ammo[i]) << i;
    }
    ASSERT_NE(manager->currentSave(), nullptr);
    EXPECT_EQ(manager->currentSave()->currentLevel, "E2M1");
}

TEST_F(SaveGameTest, EveryLocalPlayerHasAnEntryOfTheSavedGame) {
    for (int numPlayers : {1, 2, 3, 4}) {
        SCOPED_TRACE(numPlayers);
        // The record in slot 63 from the round before is not cleared, so every round also checks
        // that Save replaces the whole list of players.
        Restart();
        Framework::RegisterTypes();
        SaveGameManager* manager = StartManager();
        MakeSession(Mode::Coop, numPlayers);
        for (int i = 0; i < numPlayers; ++i)
            AddLocalPlayer(10.0f * (i + 1), {{"Fists", true, 0}, {"Pistol", true, i}, {"Shotgun", false, 0},
                                             {"Rifle", false, 0}},
                           "Pistol");
        manager->SelectSlot(true, 0);
        manager->Save(Level("E1M5"));

        const auto stored = SaveSystem::LoadGameData<SaveGame>(63);
        ASSERT_NE(stored, nullptr);
        // One player gives max(2, 1) = 2 entries, the second of them null; four players give 4.
        ASSERT_EQ(stored->players.size(), static_cast<std::size_t>(std::max(2, numPlayers)));
        for (int i = 0; i < static_cast<int>(stored->players.size()); ++i) {
            if (i >= numPlayers) {
                EXPECT_EQ(stored->players[i], nullptr) << i;
                continue;
            }
            ASSERT_NE(stored->players[i], nullptr) << i;
            // Health and ammo differ per player, 10 and 0 for the first, 20 and 1 for the second,
            // so entries stored in the wrong order would show.
            EXPECT_FLOAT_EQ(stored->players[i]->playerHealth, 10.0f * (i + 1));
            EXPECT_EQ(stored->players[i]->inventoryDetails[1].ammoCount, i);
        }
        // A co-op save needs two valid players to be offered. With one player the record is
        // written, as checked above, but it does not count as the current save.
        EXPECT_EQ(manager->currentSave() != nullptr, numPlayers >= 2);
    }
}

TEST_F(SaveGameTest, ALocalPlayerWithoutAPlayerObjectGetsAnEmptyEntry) {
    SaveGameManager* manager = StartManager();
    MakeSession(Mode::Coop, 2);
    // The session has two local players and only this one gets a player object, which leaves the
    // second record without one.
    AddLocalPlayer(90, {{"Fists", true, 0}}, "");
    manager->SelectSlot(true, 2);
    manager->Save(Level("E1M2"));
    const auto stored = SaveSystem::LoadGameData<SaveGame>(65);
    ASSERT_NE(stored, nullptr);
    // A local player without an object still gets an entry, holding first values: health 0 and no
    // weapons. A null entry is kept for places beyond the session's number of players.
    ASSERT_NE(stored->players[1], nullptr);
    EXPECT_FLOAT_EQ(stored->players[1]->playerHealth, 0.0f);
    EXPECT_TRUE(stored->players[1]->inventoryDetails.empty());
    EXPECT_EQ(stored->players[0]->currentWeaponIndex, 0);  // nothing equipped
}

TEST_F(SaveGameTest, SaveWithoutASelectedSlotOrLevelStoresNothing) {
    SaveGameManager* manager = StartManager();
    MakeSession(Mode::Coop, 2);
    log().Clear();
    // The first start selected single-player slot 0, but this is a co-op session with no co-op
    // slot chosen. The save must be refused and not fall back to the single-player slot, which the
    // loops below confirm.
    manager->Save(Level("E1M1"));
    EXPECT_TRUE(log().Contains("No save slot was selected", LogLevel::Error));
    manager->Save(nullptr);
    EXPECT_TRUE(log().Contains("Level or player not valid, cannot save", LogLevel::Error));
    for (int slot : SinglePlayerSlots) EXPECT_FALSE(SaveSystem::SaveSlotUsed(slot)) << slot;
    for (int slot : CoopSlots) EXPECT_FALSE(SaveSystem::SaveSlotUsed(slot)) << slot;
}

TEST_F(SaveGameTest, ASaveTheStoreRefusesKeepsTheEarlierSaveInMemoryAndInTheStore) {
    SaveGameManager* manager = StartManager();
    AddLocalPlayer(60, {{"Fists", true, 0}, {"Pistol", true, 8}, {"Shotgun", false, 0}, {"Rifle", false, 0}},
                   "Pistol");
    manager->Save(Level("E1M4"));
    // Keeps the encoded record itself, so the later comparison catches any rewrite of the slot and
    // not just a changed level. Slot 60 is the one the first start selects.
    const std::string before = PlayerPrefs::GetString(SaveSystem::GetSaveSlotKey(60));
    ASSERT_FALSE(before.empty());

    log().Clear();
    manager->Save(Level("E1M5\x01"));  // a character XML cannot hold: the serializer refuses the record
    EXPECT_TRUE(log().Contains("Could not encode the save data", LogLevel::Error));
    EXPECT_EQ(PlayerPrefs::GetString(SaveSystem::GetSaveSlotKey(60)), before);
    // The manager may take over the new save only once the store has accepted it; otherwise memory
    // would say E1M5 while the store still held E1M4.
    ASSERT_NE(manager->currentSave(), nullptr);
    EXPECT_EQ(manager->currentSave()->currentLevel, "E1M4");
}

TEST_F(SaveGameTest, ASaveTheDiskRefusesKeepsTheEarlierSaveInMemoryAndOnDisk) {
    SaveGameManager* manager = StartManager();
    AddLocalPlayer(60, {{"Fists", true, 0}, {"Pistol", true, 8}, {"Shotgun", false, 0}, {"Rifle", false, 0}},
                   "Pistol");
    manager->Save(Level("E1M4"));
    // The store's temp file cannot be made where a folder holds its name, so the write fails.
    const auto temp = dataFolder() / (std::string(PlayerPrefs::FileName) + std::string(PlayerPrefs::TempSuffix) +
                                      std::to_string(::getpid()));
    // Makes a folder under the temp file's name with another folder inside it. Being non-empty, it
    // cannot be removed by a plain delete or replaced by a file.
    std::filesystem::create_directories(temp / "blocker");

    log().Clear();
    manager->Save(Level("E1M5"));
    EXPECT_TRUE(log().Contains("could not be written", LogLevel::Error));
    ASSERT_NE(manager->currentSave(), nullptr);
    EXPECT_EQ(manager->currentSave()->currentLevel, "E1M4");
    // The store's value in memory must go back too, or a later successful write would bring out
    // the save that was reported as failed.
    EXPECT_EQ(SaveSystem::LoadGameData<SaveGame>(60)->currentLevel, "E1M4");
    log().Clear();
    manager->SaveCurrentSlot();
    EXPECT_TRUE(log().Contains("The game could not be saved", LogLevel::Error));

    // The blocker has to go before the restart; remove_all is needed because the folder is not
    // empty.
    std::filesystem::remove_all(temp);
    Restart();
    const auto stored = SaveSystem::LoadGameData<SaveGame>(60);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->currentLevel, "E1M4");
}

TEST_F(SaveGameTest, ClearEmptiesASlotAndIgnoresAnIndexOutOfRange) {
    SaveSystem::SaveGameData(60, ValidSave("E1M1"));
    SaveSystem::SaveGameData(61, ValidSave("E1M2"));
    SaveSystem::SaveGameData(63, ValidSave("E1M3", 2));
    SaveGameManager* manager = StartManager();
    MakeSession(Mode::Coop, 2);
    manager->SelectSlot(true, 0);
    ASSERT_NE(manager->currentSave(), nullptr);

    log().Clear();
    // The first element spells out the pair type and the bare braces take it from there.
    for (auto [isCoop, index] : {std::pair{false, 3}, {true, 3}, {false, -1}, {true, 99}}) manager->Clear(isCoop, index);
    // Exactly one warning for each of the four calls. Single-player index 3 matters most, since 60
    // + 3 would reach the co-op save in slot 63, which must still be there below.
    EXPECT_EQ(log().Count(LogLevel::Warning), 4);
    for (int slot : {60, 61, 63}) EXPECT_TRUE(SaveSystem::SaveSlotUsed(slot)) << slot;

    manager->Clear(true, 0);
    EXPECT_FALSE(SaveSystem::SaveSlotUsed(63));
    EXPECT_EQ(manager->currentSave(), nullptr);
    // The argument picks the kind of slot, not the session: a single-player slot is cleared during
    // a co-op session, and its neighbour at index 0 stays.
    manager->Clear(false, 1);
    EXPECT_FALSE(SaveSystem::SaveSlotUsed(61));
    EXPECT_EQ(manager->GetSingleplayerSaveGame(1), nullptr);
    EXPECT_NE(manager->GetSingleplayerSaveGame(0), nullptr);
}

TEST_F(SaveGameTest, ACoopSaveWithOnePlayerEntryIsNeverReturned) {
    auto lonely = ValidSave("E1M1", 1);
    // The one entry left is a live player, so this save would pass for single player. Only the
    // co-op demand for two players turns it away.
    lonely->players.resize(1);
    SaveSystem::SaveGameData(64, lonely);
    SaveGameManager* manager = StartManager();
    MakeSession(Mode::Coop, 2);
    manager->SelectSlot(true, 1);
    EXPECT_EQ(manager->GetMultiplayerSaveGame(1), nullptr);
    EXPECT_EQ(manager->currentSave(), nullptr);
    EXPECT_EQ(manager->currentMultiplayerSave(), nullptr);
}

TEST_F(SaveGameTest, SaveCurrentSlotRewritesTheCurrentSave) {
    SaveSystem::SaveGameData(61, ValidSave("E3M1"));
    SaveGameManager* manager = StartManager();
    // Empties the slot behind the manager's back. The save was loaded at the start, where slot 61
    // was the only valid one, so E3M1 can return only from the manager's memory.
    SaveSystem::ClearGameData(61);
    manager->SaveCurrentSlot();
    const auto stored = SaveSystem::LoadGameData<SaveGame>(61);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->currentLevel, "E3M1");
}

TEST_F(SaveGameTest, TheSavedGameIsStoredAsItsElementTree) {
    SaveGameManager* manager = StartManager();
    MakeSession(Mode::SinglePlayer, 1, GameSession::Difficulty::Hard);
    AddLocalPlayer(87.5f, {{"Fists", true, 0}, {"Pistol", true, 24}, {"Shotgun", false, 0}, {"Rifle", false, 0}},
                   "Pistol");
    manager->Save(Level("E1M2"));
    // Compares the whole text, so a change in element order, indentation or number format fails
    // here as well. The null second player must appear as a nil entry and not be left out.
    EXPECT_EQ(StoredXml(60), GoldenSave);
}

TEST_F(SaveGameTest, AStoredSaveReadsBackWithMissingElementsAtFirstValuesAndUnknownOnesIgnored) {
    // Written by hand as an older or newer build might: no difficulty, no currentWeaponIndex, an element this
    // build does not know, a nil first entry and a live second one.
    StoreXml(64, R"(<?xml version="1.0" encoding="utf-8"?>
<SaveGame xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <players>
    <PlayerSave xsi:nil="true" />
    <PlayerSave>
      <inventoryDetails>
        <InventorySave><available>true</available><ammoCount>5</ammoCount></InventorySave>
        <InventorySave><ammoCount>7</ammoCount></InventorySave>
      </inventoryDetails>
      <playerHealth>33.25</playerHealth>
      <armour>40</armour>
    </PlayerSave>
  </players>
  <currentLevel>E2M4</currentLevel>
  <secretsFound>3</secretsFound>
</SaveGame>
)");
    const auto save = SaveSystem::LoadGameData<SaveGame>(64);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->currentLevel, "E2M4");
    EXPECT_EQ(save->difficulty, GameSession::Difficulty::Medium);
    ASSERT_EQ(save->players.size(), 2u);
    // The nil entry keeps its place as a null, so the live player stays at index 1 and is not
    // moved up to the first player's.
    EXPECT_EQ(save->players[0], nullptr);
    ASSERT_NE(save->players[1], nullptr);
    EXPECT_EQ(save->players[1]->currentWeaponIndex, 0);
    EXPECT_FLOAT_EQ(save->players[1]->playerHealth, 33.25f);
    ASSERT_EQ(save->players[1]->inventoryDetails.size(), 2u);
    EXPECT_TRUE(save->players[1]->inventoryDetails[0].available);
    // Each missing element falls back on its own: this weapon has no available element and reads
    // as not held, while its ammo of 7 is still taken.
    EXPECT_FALSE(save->players[1]->inventoryDetails[1].available);
    EXPECT_EQ(save->players[1]->inventoryDetails[1].ammoCount, 7);

    // Written back, it takes the full element tree again.
    SaveSystem::SaveGameData(64, save);
    const std::string again = StoredXml(64);
    // The missing difficulty was filled with Medium on reading and is now written out. The unknown
    // element was dropped on reading, so it does not survive the rewrite.
    EXPECT_NE(again.find("<difficulty>Medium</difficulty>"), std::string::npos) << again;
    EXPECT_EQ(again.find("secretsFound"), std::string::npos) << again;
}
