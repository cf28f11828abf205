// Collision: one contact between two colliders as the contact calls report it, seen from one side of the pair.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // unit, pointing from the other collider toward this one
    float separation = 0;     // negative while the two overlap

    Collider* thisCollider() const;
    Collider* otherCollider() const;

private:
    friend class PhysicsWorld;
    Ref<Collider> _thisCollider;
    Ref<Collider> _otherCollider;
};

class Collision {
public:
    // The other side.
    Collider* collider() const;
    Rigidbody* rigidbody() const;
    SceneObject* sceneObject() const;
    Transform* transform() const;

    // The other side's velocity minus this side's, as they were before the step that made the contact.
    Vector3 relativeVelocity{0, 0, 0};
    // The impulse the solver applied to this side over the step (newton seconds); zero on exit.
    Vector3 impulse{0, 0, 0};
    // Empty on exit.
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    // An index out of range is logged and answered with an empty contact.
    const ContactPoint& GetContact(int index) const;

private:
    friend class PhysicsWorld;
    Ref<Collider> _collider;
};

}  // namespace Engine
