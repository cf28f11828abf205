// Enemy: the actor of an enemy; so far what its weapon asks of it: it arms its weapon when it starts.
#pragma once

#include "engine/core/Ref.h"
#include "player/Actor.h"

class Weapon;

namespace Engine {
class TypeInfo;
}

class Enemy : public Actor {
public:
    Engine::Ref<Weapon> weapon;  // set in the template; may be absent

    static const Engine::TypeInfo& Type();

protected:
    // Gives the weapon this enemy as its owner.
    void Start() override;
};
