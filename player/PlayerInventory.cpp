// The inventory's registration and its look-up of weapons by name.
#include "player/PlayerInventory.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "player/Weapon.h"

const Engine::TypeInfo& PlayerInventory::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerInventory, Engine::Behaviour>("PlayerInventory")
                                 .Field("selectableWeapons", &PlayerInventory::selectableWeapons);
    return info;
}

int PlayerInventory::GetWeaponIndex(const Weapon* weapon) const {
    if (!weapon) return 0;
    // By name: the equipped weapon may be another object than the inventory's own.
    const std::string& name = weapon->sceneObject()->name();
    for (std::size_t i = 0; i < selectableWeapons.size(); ++i) {
        const Weapon* candidate = selectableWeapons[i].get();
        if (candidate && candidate->sceneObject()->name() == name) return static_cast<int>(i);
    }
    return 0;
}
