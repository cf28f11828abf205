// DeathInfo: what travels with a death: who killed and with which weapon.
#pragma once

#include "engine/core/Ref.h"

class Actor;

namespace Engine {
class TypeInfo;
}

struct DeathInfo {
    DeathInfo() = default;
    DeathInfo(Actor* deathKiller, int deathWeaponIndex) : killer(deathKiller), weaponIndex(deathWeaponIndex) {}

    Engine::Ref<Actor> killer;  // null for none
    int weaponIndex = 0;

    static const Engine::TypeInfo& Type();
};
