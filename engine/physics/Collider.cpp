// The collider base: joining and leaving the physics world with the component's life, and what every shape shares.
#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

const TypeInfo& Collider::Type() {
    static const auto info = TypeInfo::Define<Collider, Behaviour>("Collider").Field("isTrigger", &Collider::_isTrigger);
    return info;
}

Collider::~Collider() {
    // The engine disables a live collider before freeing it; this only guards against a world left pointing here.
    if (_record)
        if (PhysicsWorld* world = PhysicsWorld::current()) world->Remove(this, false);
}

void Collider::isTrigger(bool value) {
    if (_isTrigger == value) return;
    _isTrigger = value;
    ShapeChanged();
}

int Collider::layer() const { return sceneObject()->layer(); }

Rigidbody* Collider::attachedRigidbody() const {
    if (_record) return _record->body ? _record->body->body : nullptr;
    if (dynamic_cast<const CharacterController*>(this)) return nullptr;
    for (const Transform* t = transform(); t; t = t->parent())
        if (Rigidbody* body = t->sceneObject()->GetComponent<Rigidbody>())
            if (body->enabled()) return body;
    return nullptr;
}

Bounds Collider::bounds() const { return isActiveAndEnabled() ? ShapeBounds() : Bounds(); }

void Collider::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->Add(this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->Remove(this);
}

void Collider::ShapeChanged() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->ShapeChanged(this);
}

}  // namespace Engine
