// SaveGame: a saved game, stored in a save slot: the level to start, the difficulty and each local player's state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Argument.h"
#include "game/GameSessionTypes.h"

namespace Engine {
class TypeInfo;
}

struct SaveGame : Engine::SharedRecord {
    // One selectable weapon of a player.
    struct InventorySave {
        bool available = false;  // the player holds the weapon
        int ammoCount = 0;

        static const Engine::TypeInfo& Type();
    };

    // One local player's state.
    struct PlayerSave : Engine::SharedRecord {
        std::vector<InventorySave> inventoryDetails;  // one per selectable weapon, in the inventory's order
        int currentWeaponIndex = 0;                   // into inventoryDetails
        float playerHealth = 0.0f;

        static const Engine::TypeInfo& Type();
    };

    // Even a one-player game keeps two entries, so a record reads the same in single-player and co-op slots.
    static constexpr int MinPlayerEntries = 2;

    std::vector<std::shared_ptr<PlayerSave>> players = std::vector<std::shared_ptr<PlayerSave>>(MinPlayerEntries);
    std::string currentLevel;  // scene name of the level to start
    GameSessionTypes::Difficulty difficulty = GameSessionTypes::Difficulty::Medium;

    static const Engine::TypeInfo& Type();
};
