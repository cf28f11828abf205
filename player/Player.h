// Player: a participant's player character; so far what the saved games read of it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/SaveGame.h"

class ActorHealth;
class PlayerInventory;
class Weapon;

namespace Engine {
class TypeInfo;
}

class Player : public Engine::Behaviour {
public:
    Engine::Ref<ActorHealth> actorHealth;
    Engine::Ref<PlayerInventory> inventory;
    Engine::Ref<Weapon> currentWeapon;  // null when nothing is equipped

    // Fills one player's entry of a saved game: health, the equipped weapon's index and one inventory entry per
    // selectable weapon, in the inventory's order.
    void PopulateSaveData(SaveGame::PlayerSave& playerSave) const;

    static const Engine::TypeInfo& Type();
};
