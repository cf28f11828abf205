// The player's registration and what it writes into a saved game.
#include "player/Player.h"

#include "engine/core/TypeInfo.h"
#include "player/ActorHealth.h"
#include "player/PlayerInventory.h"
#include "player/Weapon.h"

const Engine::TypeInfo& Player::Type() {
    static const auto info = Engine::TypeInfo::Define<Player, Engine::Behaviour>("Player")
                                 .Field("actorHealth", &Player::actorHealth)
                                 .Field("inventory", &Player::inventory)
                                 .Field("currentWeapon", &Player::currentWeapon);
    return info;
}

void Player::PopulateSaveData(SaveGame::PlayerSave& playerSave) const {
    const ActorHealth* health = actorHealth.get();
    playerSave.playerHealth = health ? health->health : 0.0f;
    const PlayerInventory* weapons = inventory.get();
    playerSave.currentWeaponIndex = weapons ? weapons->GetWeaponIndex(currentWeapon.get()) : 0;
    playerSave.inventoryDetails.clear();
    if (!weapons) return;
    for (const auto& entry : weapons->selectableWeapons) {
        SaveGame::InventorySave item;
        if (const Weapon* weapon = entry.get()) {
            item.available = weapon->isHeld;
            item.ammoCount = weapon->ammoCount;
        }
        playerSave.inventoryDetails.push_back(item);
    }
}
