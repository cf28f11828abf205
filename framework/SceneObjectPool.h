// SceneObjectPool: a pool of scene objects that tells each item when it is handed out and given back.
#pragma once

#include <memory>

#include "engine/core/SceneObject.h"
#include "framework/GenericObjectPool.h"

// Items are told by the messages "OnPoolInstantiate" and "OnPoolDestroy", sent to the item alone or, when the pool
// broadcasts, to the item and all its children. A copy that carries a PooledObject learns which pool made it.
class SceneObjectPool : public GenericObjectPool<Engine::SceneObject> {
public:
    // Null, with an error, without a template.
    static std::shared_ptr<SceneObjectPool> CreatePool(Engine::SceneObject* objectTemplate, int numPoolItems,
                                                       bool broadcastToChildren);

    // Set once any item has been asked for.
    bool wasUsed() const { return _wasUsed; }

    // Poses the item in the world, switches it on, tells it, and moves it to the top of the scene.
    Engine::SceneObject* Instantiate(const Engine::Vector3& position, const Engine::Quaternion& rotation) override;
    // Tells the item, switches it off and puts it back under the pool's root.
    void Destroy(Engine::SceneObject* item) override;

protected:
    Engine::SceneObject* CreateItem(int index) override;

private:
    explicit SceneObjectPool(bool broadcastToChildren) : _broadcastToChildren(broadcastToChildren) {}
    void Send(Engine::SceneObject* item, const Engine::MessageName& message) const;

    bool _wasUsed = false;
    bool _broadcastToChildren = false;
};
