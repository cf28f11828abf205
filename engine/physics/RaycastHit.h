// RaycastHit: what a ray or sphere cast found: the collider, the point, the surface normal and the distance.
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct RaycastHit {
    Vector3 point{0, 0, 0};   // on the surface that was hit
    Vector3 normal{0, 0, 0};  // unit normal of that surface, facing the cast
    float distance = 0;       // along the cast's direction, from its origin to the hit (for a sphere: its centre)
    int triangleIndex = -1;   // the mesh triangle hit; -1 for other colliders

    // Null when the hit is empty or the collider was destroyed since.
    Collider* collider() const;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
    SceneObject* sceneObject() const;
    // Queries hit triggers too; this tells them apart.
    bool isTrigger() const;

private:
    friend class PhysicsWorld;
    Ref<Collider> _collider;
};

}  // namespace Engine
