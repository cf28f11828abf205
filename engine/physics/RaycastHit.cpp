// What a hit tells of the collider it found.
#include "engine/physics/RaycastHit.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

// Every accessor below goes through this one and tests its result, so an empty hit, or one whose
// collider is gone, gives null or false instead of a call through a dead pointer.
Collider* RaycastHit::collider() const { return _collider.get(); }

Rigidbody* RaycastHit::rigidbody() const {
    const Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    const Collider* c = collider();
    return c ? c->transform() : nullptr;
}

SceneObject* RaycastHit::sceneObject() const {
    const Collider* c = collider();
    return c ? c->sceneObject() : nullptr;
}

bool RaycastHit::isTrigger() const {
    const Collider* c = collider();
    return c && c->isTrigger();
}

}  // namespace Engine
