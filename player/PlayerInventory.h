// PlayerInventory: a player's selectable weapons, in selection order.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class Weapon;

namespace Engine {
class TypeInfo;
}

class PlayerInventory : public Engine::Behaviour {
public:
    // Set in the scene; an entry may be null once its weapon is gone.
    std::vector<Engine::Ref<Weapon>> selectableWeapons;

    // The index of the first selectable weapon named as the given one; 0 when it is null or no name matches.
    int GetWeaponIndex(const Weapon* weapon) const;

    static const Engine::TypeInfo& Type();
};
