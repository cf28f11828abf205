// The per-template pool registry and its unused-pool report.
#include "framework/ObjectPool.h"

#include <string>

#include "engine/core/Transform.h"
#include "framework/DebugUtils.h"
#include "framework/PooledObject.h"
#include "framework/SceneObjectPool.h"

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Keeps one SceneObjectPool per template and routes requests to it. The Instantiate overloads end
// in the one taking a position and rotation, which has InitPool make a missing pool, finds it with
// FindPool and lets it hand out the item. The registry is a vector in creation order plus a map
// from template to vector index, so the two must grow and be cleared together.
constexpr int DefaultPoolSize = 10;

}  // namespace

// The stored indices stay valid because entries are only appended, or all dropped at once.
SceneObjectPool* ObjectPool::FindPool(SceneObject* objectTemplate) const {
    auto it = _poolIndex.find(Engine::Ref<SceneObject>(objectTemplate));
    return it == _poolIndex.end() ? nullptr : _poolDictionary[it->second].pool.get();
}

// False does not mean that a pool now exists: it is also the answer for a null template and for a
// pool that could not be made.
bool ObjectPool::InitPool(SceneObject* objectTemplate) {
    if (!objectTemplate) {
        DebugUtils::LogError("ObjectPool: Cannot make a pool without a template");
        return false;
    }
    ObjectPool& self = instance();
    if (self.FindPool(objectTemplate)) return true;

    int size = DefaultPoolSize;
    bool broadcast = false;
    if (const auto* pooled = objectTemplate->GetComponent<PooledObject>()) {
        size = pooled->initPoolSize;
        broadcast = pooled->broadcastPoolMessagesToChildren;
    } else {
        // The misspelt "PooledObejct" is part of the message's text; keep it.
        DebugUtils::LogWarning("ObjectPool: Instantiating a pooled object without a PooledObejct component attached (",
                               objectTemplate->name(), ")", objectTemplate);
    }
    std::shared_ptr<SceneObjectPool> pool = SceneObjectPool::CreatePool(objectTemplate, size, broadcast);
    // Nothing is recorded on failure, so the next request for this template tries again.
    if (!pool) return false;
    pool->sizeOnDemand = true;
    // The size before the push is the new entry's index: with three pools registered, the fourth
    // gets 3.
    self._poolIndex.emplace(Engine::Ref<SceneObject>(objectTemplate), self._poolDictionary.size());
    self._poolDictionary.push_back({objectTemplate, objectTemplate->name(), std::move(pool)});
    return false;
}

SceneObject* ObjectPool::Instantiate(SceneObject* objectTemplate, const Vector3& position, const Quaternion& rotation) {
    if (!objectTemplate) {
        DebugUtils::LogError("ObjectPool: Cannot instantiate without a template");
        return nullptr;
    }
    if (!InitPool(objectTemplate))
        DebugUtils::LogWarning("ObjectPool: Instantiating new pool at runtime (", objectTemplate->name(), ")",
                               objectTemplate);
    // Looked up afresh because InitPool's result cannot tell a new pool from a failed one.
    SceneObjectPool* pool = instance().FindPool(objectTemplate);
    return pool ? pool->Instantiate(position, rotation) : nullptr;
}

SceneObject* ObjectPool::Instantiate(SceneObject* objectTemplate) {
    return Instantiate(objectTemplate, Engine::Vector3Zero, Engine::QuaternionIdentity);
}

SceneObject* ObjectPool::Instantiate(SceneObject* objectTemplate, const Vector3& position) {
    return Instantiate(objectTemplate, position, Engine::QuaternionIdentity);
}

SceneObject* ObjectPool::Instantiate(SceneObject* objectTemplate, Engine::Transform* parent) {
    if (!objectTemplate || !parent) {
        DebugUtils::LogError("ObjectPool: Cannot instantiate without a template and a parent");
        return nullptr;
    }
    const Engine::Transform* own = objectTemplate->transform();
    // The positions are simply added, and the parent's rotation does not swing the offset round: a
    // template at (1,0,0) under a parent at (5,0,0) lands at (6,0,0) however the parent is turned.
    SceneObject* item =
        Instantiate(objectTemplate, own->position() + parent->position(), own->rotation() * parent->rotation());
    if (item) item->transform()->SetParent(parent, true);
    return item;
}

void ObjectPool::Destroy(SceneObject* item) {
    if (!item) return;
    // The PooledObject component marks an item as pooled and handles its return; an object without
    // one goes to the engine's own destruction.
    if (auto* pooled = item->GetComponent<PooledObject>())
        pooled->Destroy();
    else
        Engine::Object::Destroy(item);
}

void ObjectPool::DestroyObjectPool() {
    ObjectPool& self = instance();
    std::string names;
    int unused = 0;
    for (const Entry& entry : self._poolDictionary) {
        if (entry.pool->wasUsed()) continue;
        ++unused;
        names += entry.templateName + ", ";
    }
    if (unused > 0) {
        // Cuts the last ", ", so "A, B, " becomes "A, B". The check on unused guarantees there is
        // a separator to cut.
        names.resize(names.size() - 2);
        DebugUtils::Log(unused, " Unused ObjectPools:\n", names);
    }
    // Entries hold their pools by shared_ptr, so a pool that is also held elsewhere lives on after
    // this.
    self._poolDictionary.clear();
    self._poolIndex.clear();
}
