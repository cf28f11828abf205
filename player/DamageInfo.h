// DamageInfo: the record of one hit, made by the attacker and handed to the receiver, which may change its amount.
#pragma once

#include "engine/core/Argument.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Actor;

namespace Engine {
class Collider;
class TypeInfo;
}  // namespace Engine

// Held by std::shared_ptr: the receiver changes damageAmount in place and the messages about the hit carry the
// same record.
struct DamageInfo : Engine::SharedRecord {
    DamageInfo() = default;
    DamageInfo(Engine::Collider* hitColider, Actor* attackingActor, float damageAmount, Engine::Vector3 fromPosition,
               Engine::Vector3 impactPosition, Engine::Vector3 attackVector, bool isExplosion, bool instaGib,
               int weaponIndex);

    Engine::Ref<Engine::Collider> hitColider;  // null when the receiver was hit without a collider
    Engine::Ref<Actor> attackingActor;         // the projectile's or explosion's owner; null for none
    float damageAmount = 0;                    // health points
    Engine::Vector3 fromPosition{0, 0, 0};
    Engine::Vector3 impactPosition{0, 0, 0};
    Engine::Vector3 attackVector{0, 0, 0};
    bool isExplosion = false;
    bool instaGib = false;  // a killing hit leaves the body in pieces
    int weaponIndex = 0;    // among the inventory's selectable weapons; -1 for none

    static const Engine::TypeInfo& Type();
};
