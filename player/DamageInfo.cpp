// The hit, death and resurrection records' registrations.
#include "player/DamageInfo.h"

#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "player/Actor.h"
#include "player/DeathInfo.h"
#include "player/ResurrectionInfo.h"

// Fills in a hit record and registers the hit, death and resurrection records with the type
// system. Each Type() builds its description on the first call and returns that same object
// afterwards. A default-built DamageInfo carries weapon index 0, which is a real index and not the
// -1 that stands for none, so a hit without a weapon has to pass -1 itself.
DamageInfo::DamageInfo(Engine::Collider* hitCollider, Actor* attacker, float amount, Engine::Vector3 from,
                       Engine::Vector3 impact, Engine::Vector3 attack, bool explosion, bool gib, int weapon)
    : hitColider(hitCollider),
      attackingActor(attacker),
      damageAmount(amount),
      fromPosition(from),
      impactPosition(impact),
      attackVector(attack),
      isExplosion(explosion),
      instaGib(gib),
      weaponIndex(weapon) {}

const Engine::TypeInfo& DamageInfo::Type() {
    // Each string repeats its member's spelling, hitColider included, so a rename has to change
    // both to keep them matching.
    static const auto info = Engine::TypeInfo::Define<DamageInfo>("DamageInfo")
                                 .Field("hitColider", &DamageInfo::hitColider)
                                 .Field("attackingActor", &DamageInfo::attackingActor)
                                 .Field("damageAmount", &DamageInfo::damageAmount)
                                 .Field("fromPosition", &DamageInfo::fromPosition)
                                 .Field("impactPosition", &DamageInfo::impactPosition)
                                 .Field("attackVector", &DamageInfo::attackVector)
                                 .Field("isExplosion", &DamageInfo::isExplosion)
                                 .Field("instaGib", &DamageInfo::instaGib)
                                 .Field("weaponIndex", &DamageInfo::weaponIndex);
    return info;
}

const Engine::TypeInfo& DeathInfo::Type() {
    // A plain record: no base type is named, unlike the components, which register theirs.
    static const auto info = Engine::TypeInfo::Define<DeathInfo>("DeathInfo")
                                 .Field("killer", &DeathInfo::killer)
                                 .Field("weaponIndex", &DeathInfo::weaponIndex);
    return info;
}

const Engine::TypeInfo& ResurrectionInfo::Type() {
    static const auto info = Engine::TypeInfo::Define<ResurrectionInfo>("ResurrectionInfo")
                                 .Field("position", &ResurrectionInfo::position)
                                 .Field("rotation", &ResurrectionInfo::rotation);
    // The static outlives the call, so callers may keep the reference.
    return info;
}
