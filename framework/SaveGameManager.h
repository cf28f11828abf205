// SaveGameManager: the scene manager of the saved games in the single-player and co-op slots and of each local
// player's settings record.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/GlobalSaveData.h"
#include "framework/SaveGame.h"
#include "framework/SingletonBehaviour.h"
#include "game/LevelMetadata.h"

namespace Engine {
class TypeInfo;
}

class SaveGameManager : public SingletonBehaviour<SaveGameManager> {
public:
    static constexpr int internalSaveSlot = 60;  // store slot of single-player slot 0
    static constexpr int globalSaveSlot = 59;    // store slot of the first player's settings
    static constexpr int MaxLocalPlayers = 4;
    static constexpr std::string_view CurrentSaveSlotKey = "CURRENT_SAVE_SLOT";
    static constexpr std::string_view DefaultPlayerName = "Player";

    // Entry i is local player i's settings; the menus edit them in place. Only entry 0 is ever stored: the others
    // start from first values in every run.
    std::vector<std::shared_ptr<GlobalSaveData>> globalSaveData;

    SaveGameManager();

    // The valid save of the selected co-op slot in a co-op session, else of the selected single-player slot; null
    // when there is none.
    std::shared_ptr<SaveGame> currentSave() const;
    std::shared_ptr<SaveGame> currentSingleplayerSave() const;
    std::shared_ptr<SaveGame> currentMultiplayerSave() const;
    // The slot's save when the index is in range and the save is valid for one (two for co-op) players, else null.
    std::shared_ptr<SaveGame> GetSingleplayerSaveGame(int slotIndex) const;
    std::shared_ptr<SaveGame> GetMultiplayerSaveGame(int slotIndex) const;

    // The first player's name, "Player" while it is empty; a new name is stored by the next SaveGlobalData.
    std::string PlayerName() const;
    void PlayerName(std::string value);
    bool UsingEditableName() const { return true; }

    // The store slot of a slot of that kind; -1 for an index out of range.
    int GetSaveSlotIndex(bool isCoop, int slotIndex) const;
    // An index out of range is ignored. A single-player choice is remembered across runs, a co-op one is not.
    void SelectSlot(bool isCoop, int slotIndex);
    bool IsSaveSlotSelected(bool isCoop) const;
    // Empties the slot and deletes its record; an index out of range is ignored.
    void Clear(bool isCoop, int slotIndex);

    void SaveGlobalData();
    // Writes the selected slot of the session's kind: the level to start next, the difficulty and every local
    // player's state. The slot keeps its earlier save, in memory and in the store, when the new one cannot be
    // stored.
    void Save(const std::shared_ptr<LevelMetadata::LevelDetails>& level);
    void SaveCurrentSlot();

    // True when the save names a level and its first `numRequiredPlayers` players are alive, at most at full
    // health and carry the whole inventory.
    static bool IsSaveValid(const std::shared_ptr<SaveGame>& saveGame, int numRequiredPlayers);

    void LoadSlots();
    void LoadGlobal();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;

private:
    static constexpr int MinInventoryEntries = 4;
    static constexpr float MaxHealth = 100.0f;

    static bool IsCoopSession();
    bool InRange(int slotIndex) const { return slotIndex >= 0 && slotIndex < _numSaveSlots; }
    int SelectedSlot(bool isCoop) const { return isCoop ? _currentMultiplayerSlot : _currentSingleplayerSlot; }
    std::vector<std::shared_ptr<SaveGame>>& Slots(bool isCoop) { return isCoop ? _multiplayerSaveSlots : _saveSlots; }

    int _numSaveSlots = 3;  // set in the scene: slots of each kind
    int _currentSingleplayerSlot = -1;
    int _currentMultiplayerSlot = -1;
    std::vector<std::shared_ptr<SaveGame>> _saveSlots;
    std::vector<std::shared_ptr<SaveGame>> _multiplayerSaveSlots;
};
