// The save manager: slot numbering and selection, loading at start, saving at a level's end and the settings.
#include "framework/SaveGameManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/TypeInfo.h"
#include "framework/BuildPrefs.h"
#include "framework/DebugUtils.h"
#include "framework/SaveSystem.h"
#include "game/GameSession.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

using Framework::SaveSystem;

// Keeps the saved games of both slot kinds and the settings in memory, with SaveSystem as the
// store behind them. Start fills the memory through LoadSlots and LoadGlobal; later reads go
// through the getters, which hide a save that IsSaveValid refuses. Save builds a new record from
// the session and the players, stores it and then puts it in the selected slot. The game session
// decides which kind of slot is current. The slot lists are empty until LoadSlots has run, so no
// slot can be read, cleared or saved before that.
const Engine::TypeInfo& SaveGameManager::Type() {
    static const auto info = Engine::TypeInfo::Define<SaveGameManager, Engine::Behaviour>("SaveGameManager")
                                 .Field("_numSaveSlots", &SaveGameManager::_numSaveSlots);
    return info;
}

// Every entry holds a record from the start, so a reader never meets a null one before the store has been read.
SaveGameManager::SaveGameManager() {
    for (int i = 0; i < MaxLocalPlayers; ++i)
        globalSaveData.push_back(std::make_shared<GlobalSaveData>());
}

void SaveGameManager::Start() {
    LoadSlots();
    // The remembered index needs no range check here: the getters give null for, say, a stored 4
    // with three slots, and the fallback below then picks another slot.
    _currentSingleplayerSlot = Engine::PlayerPrefs::HasKey(CurrentSaveSlotKey)
                                   ? Engine::PlayerPrefs::GetInt(CurrentSaveSlotKey, -1)
                                   : -1;
    LoadGlobal();
    if (currentSave()) return;
    for (int i = 0; i < _numSaveSlots; ++i) {
        if (IsSaveValid(_saveSlots[i], 1)) {
            SelectSlot(false, i);
            return;
        }
    }
    // With no valid save at all, slot 0 is selected even though it holds none, so that Save has a
    // slot to write. With zero slots SelectSlot ignores the call.
    SelectSlot(false, 0);
}

bool SaveGameManager::IsCoopSession() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Coop;
}

std::shared_ptr<SaveGame> SaveGameManager::currentSave() const {
    return IsCoopSession() ? currentMultiplayerSave() : currentSingleplayerSave();
}

std::shared_ptr<SaveGame> SaveGameManager::currentSingleplayerSave() const {
    return GetSingleplayerSaveGame(_currentSingleplayerSlot);
}

std::shared_ptr<SaveGame> SaveGameManager::currentMultiplayerSave() const {
    return GetMultiplayerSaveGame(_currentMultiplayerSlot);
}

std::shared_ptr<SaveGame> SaveGameManager::GetSingleplayerSaveGame(int slotIndex) const {
    // InRange compares with the configured count, which is already set while the list is still
    // empty before LoadSlots; the size test covers that time.
    if (!InRange(slotIndex) || slotIndex >= static_cast<int>(_saveSlots.size())) return nullptr;
    const auto& save = _saveSlots[slotIndex];
    return IsSaveValid(save, 1) ? save : nullptr;
}

std::shared_ptr<SaveGame> SaveGameManager::GetMultiplayerSaveGame(int slotIndex) const {
    if (!InRange(slotIndex) || slotIndex >= static_cast<int>(_multiplayerSaveSlots.size())) return nullptr;
    const auto& save = _multiplayerSaveSlots[slotIndex];
    // Two players must be valid here, so a record whose second entry is null, as Save leaves it
    // for one local player, is refused.
    return IsSaveValid(save, 2) ? save : nullptr;
}

std::string SaveGameManager::PlayerName() const {
    const std::string& name = globalSaveData[0]->playerName;
    return name.empty() ? std::string(DefaultPlayerName) : name;
}

void SaveGameManager::PlayerName(std::string value) {
    globalSaveData[0]->playerName = std::move(value);
}

// The co-op range follows the single-player one: with three slots of each kind, single-player
// slots take 60 to 62 and co-op slots 63 to 65. A change of the slot count therefore moves the
// co-op slots to other store slots.
int SaveGameManager::GetSaveSlotIndex(bool isCoop, int slotIndex) const {
    if (!InRange(slotIndex)) return -1;
    return internalSaveSlot + (isCoop ? _numSaveSlots : 0) + slotIndex;
}

void SaveGameManager::SelectSlot(bool isCoop, int slotIndex) {
    if (!InRange(slotIndex)) return;
    if (isCoop) {
        _currentMultiplayerSlot = slotIndex;
        return;
    }
    _currentSingleplayerSlot = slotIndex;
    Engine::PlayerPrefs::SetInt(CurrentSaveSlotKey, slotIndex);
    Engine::PlayerPrefs::Save();
}

bool SaveGameManager::IsSaveSlotSelected(bool isCoop) const {
    return SelectedSlot(isCoop) != -1;
}

void SaveGameManager::Clear(bool isCoop, int slotIndex) {
    auto& slots = Slots(isCoop);
    if (!InRange(slotIndex) || slotIndex >= static_cast<int>(slots.size())) {
        DebugUtils::LogWarning("Cannot clear save slot ", slotIndex, ": there are ", _numSaveSlots, " slots");
        return;
    }
    // The slot stays selected while empty, so a later Save can fill it again.
    slots[slotIndex] = nullptr;
    SaveSystem::ClearGameData(GetSaveSlotIndex(isCoop, slotIndex));
}

void SaveGameManager::SaveGlobalData() {
    if (!SaveSystem::SaveGameData(globalSaveSlot, globalSaveData[0]))
        DebugUtils::LogError("The settings could not be stored; the store keeps the earlier settings");
}

void SaveGameManager::Save(const std::shared_ptr<LevelMetadata::LevelDetails>& level) {
    if (!level) {
        DebugUtils::LogError("Level or player not valid, cannot save");
        return;
    }
    const bool isCoop = IsCoopSession();
    const int slotIndex = SelectedSlot(isCoop);
    auto& slots = Slots(isCoop);
    if (!InRange(slotIndex) || slotIndex >= static_cast<int>(slots.size())) {
        DebugUtils::LogError("No save slot was selected");
        return;
    }

    const GameSession* session = GameSession::instance();
    // The clamp bounds the entries written below: a session count of 6 saves 4 players, a negative
    // one saves none.
    const int numLocalPlayers = std::clamp(session ? session->numLocalPlayers : 1, 0, MaxLocalPlayers);
    auto save = std::make_shared<SaveGame>();
    if (session) save->difficulty = session->difficulty;
    save->currentLevel = level->sceneName;
    // Every local player has an entry, with never fewer than two.
    save->players.assign(std::max(SaveGame::MinPlayerEntries, numLocalPlayers), nullptr);
    const PlayerManager* players = PlayerManager::instance();
    for (int i = 0; i < numLocalPlayers; ++i) {
        // The entry exists before the player is looked up: a player that is not found leaves the
        // default values, whose health of 0 IsSaveValid refuses for a required player.
        save->players[i] = std::make_shared<SaveGame::PlayerSave>();
        if (const Player* player = players ? players->GetLocalPlayer(i) : nullptr)
            player->PopulateSaveData(*save->players[i]);
    }

    // Memory follows the store, so the slot never shows a save that the next run would not find.
    if (!SaveSystem::SaveGameData(GetSaveSlotIndex(isCoop, slotIndex), save)) {
        DebugUtils::LogError("The game could not be saved; save slot ", slotIndex, " keeps its earlier save");
        return;
    }
    slots[slotIndex] = std::move(save);
}

void SaveGameManager::SaveCurrentSlot() {
    const bool isCoop = IsCoopSession();
    // currentSave gives null for an invalid save too; when it gives a record, the selected index
    // is in range, so the store slot below cannot be -1.
    const std::shared_ptr<SaveGame> save = currentSave();
    if (!save) {
        DebugUtils::LogWarning("No current save to store");
        return;
    }
    if (!SaveSystem::SaveGameData(GetSaveSlotIndex(isCoop, SelectedSlot(isCoop)), save))
        DebugUtils::LogError("The game could not be saved; the store keeps the slot's earlier save");
}

bool SaveGameManager::IsSaveValid(const std::shared_ptr<SaveGame>& saveGame, int numRequiredPlayers) {
    if (!saveGame || saveGame->currentLevel.empty()) return false;
    if (numRequiredPlayers < 0 || static_cast<int>(saveGame->players.size()) < numRequiredPlayers) return false;
    for (int i = 0; i < numRequiredPlayers; ++i) {
        const auto& player = saveGame->players[i];
        // The range is tested in negated form so that NaN, for which both comparisons are false,
        // is refused as well; 0 fails and 100 passes.
        if (!player || !(player->playerHealth > 0.0f && player->playerHealth <= MaxHealth)) return false;
        if (static_cast<int>(player->inventoryDetails.size()) < MinInventoryEntries) return false;
    }
    return true;
}

void SaveGameManager::LoadSlots() {
    // A negative count would turn into a huge size in the assign calls below, so it becomes 0
    // before they use it.
    if (_numSaveSlots < 0) {
        DebugUtils::LogError("The number of save slots cannot be ", _numSaveSlots, "; there are none");
        _numSaveSlots = 0;
    }
    _saveSlots.assign(_numSaveSlots, nullptr);
    _multiplayerSaveSlots.assign(_numSaveSlots, nullptr);
    for (int i = 0; i < _numSaveSlots; ++i) {
        // A record that decodes but is not valid stays in its slot; the getters test validity at
        // each read.
        _saveSlots[i] = SaveSystem::LoadGameData<SaveGame>(GetSaveSlotIndex(false, i));
        if (_saveSlots[i])
            DebugUtils::LogDebug("Single player save slot ", i, " valid? ", IsSaveValid(_saveSlots[i], 1));
        else
            DebugUtils::Log("Single player save slot ", i, " is empty");
        _multiplayerSaveSlots[i] = SaveSystem::LoadGameData<SaveGame>(GetSaveSlotIndex(true, i));
    }
}

// The list gets new records, so pointers taken from it before this call no longer lead to the
// current settings. Entry 0 is written back at the end, which creates the stored record on a first
// run.
void SaveGameManager::LoadGlobal() {
    std::shared_ptr<GlobalSaveData> stored = GlobalSaveData::Load(globalSaveSlot);
    if (!stored) {
        stored = std::make_shared<GlobalSaveData>();
        // The build's flag matters only when no settings were loaded; a stored record keeps its
        // own value.
        if (BuildPrefs::GetBool("isUsingAds")) stored->shouldShowAds = true;
    }
    globalSaveData.assign(1, std::move(stored));
    for (int i = 1; i < MaxLocalPlayers; ++i)
        globalSaveData.push_back(std::make_shared<GlobalSaveData>());
    SaveGlobalData();
}
