// The saved game's registration; the field order is the order of the stored elements.
#include "framework/SaveGame.h"

#include "engine/core/TypeInfo.h"

// Describes the saved game to the type system in three parts: the inventory entry, the player and
// the whole game. Each description is built once, on the first call of its Type(), and shared by
// later calls. Adding, removing or moving a Field call changes the stored layout: swapping
// available and ammoCount would swap their stored places.
const Engine::TypeInfo& SaveGame::InventorySave::Type() {
    static const auto info = Engine::TypeInfo::Define<InventorySave>("SaveGame::InventorySave")
                                 .Field("available", &InventorySave::available)
                                 .Field("ammoCount", &InventorySave::ammoCount);
    return info;
}

const Engine::TypeInfo& SaveGame::PlayerSave::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerSave>("SaveGame::PlayerSave")
                                 .Field("inventoryDetails", &PlayerSave::inventoryDetails)
                                 .Field("currentWeaponIndex", &PlayerSave::currentWeaponIndex)
                                 .Field("playerHealth", &PlayerSave::playerHealth);
    return info;
}

const Engine::TypeInfo& SaveGame::Type() {
    // The Difficulty enum is declared to the description ahead of the difficulty field that
    // follows it in the chain.
    static const auto info = Engine::TypeInfo::Define<SaveGame>("SaveGame")
                                 .Enum<GameSessionTypes::Difficulty>()
                                 .Field("players", &SaveGame::players)
                                 .Field("currentLevel", &SaveGame::currentLevel)
                                 .Field("difficulty", &SaveGame::difficulty);
    return info;
}
