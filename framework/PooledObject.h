// PooledObject: placed on a template to set its pool's size and message mode; lets each copy go back to its pool.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

class SceneObjectPool;

class PooledObject : public Engine::Behaviour {
public:
    int initPoolSize = 10;
    bool broadcastPoolMessagesToChildren = false;
    // The pool that made this copy; none on the template and on copies made outside a pool.
    std::shared_ptr<SceneObjectPool> pool;

    // Gives the own scene object back to its pool, or destroys it when no pool made it.
    void Destroy();

    static const Engine::TypeInfo& Type();
};
