// The scene-object pool's hand-out and give-back steps with their pool messages.
#include "framework/SceneObjectPool.h"

#include "engine/core/Transform.h"
#include "framework/PooledObject.h"

using Engine::SceneObject;

// Moves scene objects between a parked state and the live scene, on top of the generic pool.
// CreateItem parks new copies switched off under poolRoot(), Instantiate wakes one and detaches
// it, and Destroy reverses that before the base takes the item back. Send picks the message's
// reach from _broadcastToChildren.
std::shared_ptr<SceneObjectPool> SceneObjectPool::CreatePool(SceneObject* objectTemplate, int numPoolItems,
                                                             bool broadcastToChildren) {
    if (!CheckTemplate(objectTemplate)) return nullptr;
    // Owned by a shared_ptr before Construct, since shared_from_this() in CreateItem throws on an
    // unowned pool; std::make_shared cannot reach the private constructor.
    std::shared_ptr<SceneObjectPool> pool(new SceneObjectPool(broadcastToChildren));
    pool->Construct(objectTemplate, numPoolItems);
    return pool;
}

SceneObject* SceneObjectPool::CreateItem(int index) {
    SceneObject* item = GenericObjectPool::CreateItem(index);
    if (!item) return nullptr;
    if (auto* pooled = item->GetComponent<PooledObject>())
        pooled->pool = std::static_pointer_cast<SceneObjectPool>(shared_from_this());
    item->transform()->SetParent(poolRoot());
    item->SetActive(false);
    return item;
}

SceneObject* SceneObjectPool::Instantiate(const Engine::Vector3& position, const Engine::Quaternion& rotation) {
    SceneObject* item = GenericObjectPool::Instantiate(position, rotation);
    if (item) {
        item->transform()->position(position);
        item->transform()->rotation(rotation);
        item->SetActive(true);
        Send(item, Engine::Msg<"OnPoolInstantiate">);
        item->transform()->SetParent(nullptr);
    }
    // Outside the null check, so a request that yields no item counts too.
    _wasUsed = true;
    return item;
}

void SceneObjectPool::Destroy(SceneObject* item) {
    if (!item) return;
    // Sent before the switch-off and the move, so handlers see the item as its user left it.
    Send(item, Engine::Msg<"OnPoolDestroy">);
    item->SetActive(false);
    if (Engine::Transform* root = poolRoot()) item->transform()->SetParent(root);
    GenericObjectPool::Destroy(item);
}

void SceneObjectPool::Send(SceneObject* item, const Engine::MessageName& message) const {
    if (_broadcastToChildren)
        item->BroadcastMessage(message, {}, Engine::SendMessageOptions::DontRequireReceiver);
    else
        item->SendMessage(message, {}, Engine::SendMessageOptions::DontRequireReceiver);
}
