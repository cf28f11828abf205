// The enemy actor's registration and the arming of its weapon.
#include "enemies/Enemy.h"

#include "engine/core/TypeInfo.h"
#include "player/Weapon.h"

void Enemy::Start() {
    Actor::Start();
    if (Weapon* held = weapon.get()) held->Init(this, isNetworkClone());
}

const Engine::TypeInfo& Enemy::Type() {
    static const auto info = Engine::TypeInfo::Define<Enemy, Actor>("Enemy").Field("weapon", &Enemy::weapon);
    return info;
}
