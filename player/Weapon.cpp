// The weapon component's registration.
#include "player/Weapon.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& Weapon::Type() {
    static const auto info = Engine::TypeInfo::Define<Weapon, Engine::Behaviour>("Weapon")
                                 .Field("isHeld", &Weapon::isHeld)
                                 .Field("ammoCount", &Weapon::ammoCount);
    return info;
}
