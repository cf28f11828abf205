// PooledObject's way back to its pool, and its registration.
#include "framework/PooledObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/SceneObjectPool.h"

void PooledObject::Destroy() {
    if (pool)
        pool->Destroy(sceneObject());
    else
        Engine::Object::Destroy(sceneObject());
}

const Engine::TypeInfo& PooledObject::Type() {
    // The pool is not copied: a copy learns its pool from the pool that makes it.
    static const auto info =
        Engine::TypeInfo::Define<PooledObject, Engine::Behaviour>("PooledObject")
            .Field("initPoolSize", &PooledObject::initPoolSize)
            .Field("broadcastPoolMessagesToChildren", &PooledObject::broadcastPoolMessagesToChildren);
    return info;
}
