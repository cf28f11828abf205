// What a contact call tells of the other side.
#include "engine/physics/Collision.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

// Resolves the colliders of a contact through their Refs on each call, and derives the body,
// object and transform from the other collider, so without one they all come back null.
Collider* ContactPoint::thisCollider() const { return _thisCollider.get(); }
Collider* ContactPoint::otherCollider() const { return _otherCollider.get(); }

Collider* Collision::collider() const { return _collider.get(); }

// Null also when the collider exists but has no attached body.
Rigidbody* Collision::rigidbody() const {
    const Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}

SceneObject* Collision::sceneObject() const {
    const Collider* c = collider();
    return c ? c->sceneObject() : nullptr;
}

Transform* Collision::transform() const {
    const Collider* c = collider();
    return c ? c->transform() : nullptr;
}

const ContactPoint& Collision::GetContact(int index) const {
    // Static, so the reference returned for a bad index stays valid after the call.
    static const ContactPoint none;
    FAIL_IF_V(index < 0 || index >= contactCount(), none, "Collision.GetContact: index out of range");
    return contacts[static_cast<std::size_t>(index)];
}

}  // namespace Engine
