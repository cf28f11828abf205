// Collider: the base of every collision shape on a scene object. It takes part in queries, contacts and trigger
// pairs while it is enabled on an active object; its layer is its object's layer.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/physics/Bounds.h"

namespace Engine {

class Rigidbody;

namespace Detail {
struct ColliderRecord;
}

class Collider : public Behaviour {
public:
    ~Collider() override;

    // A trigger has no physical response: it reports what enters, stays in and leaves it.
    bool isTrigger() const { return _isTrigger; }
    void isTrigger(bool value);

    int layer() const;
    // The rigid body this collider moves with: the nearest one on its object or an ancestor; null when static.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape; empty (at the origin) while the collider is disabled or inactive.
    Bounds bounds() const;

    static const TypeInfo& Type();

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;
    // Concrete colliders call this when a property of their shape changes.
    void ShapeChanged();
    // The world bounds of the shape, whoever asks.
    virtual Bounds ShapeBounds() const = 0;

private:
    friend class PhysicsWorld;
    bool _isTrigger = false;
    Detail::ColliderRecord* _record = nullptr;  // while in the physics world
};

}  // namespace Engine
