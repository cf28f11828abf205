// ActorHealth: the health of a living thing; so far what the saved games read.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class ActorHealth : public Engine::Behaviour {
public:
    float health = 100.0f;

    bool isDead() const { return health <= 0.0f; }

    static const Engine::TypeInfo& Type();
};
