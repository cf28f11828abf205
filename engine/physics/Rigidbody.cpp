// The rigid body's properties, forces and sleep, handed to its Bullet body.
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace Engine {

using Detail::FromBullet;
using Detail::ToBullet;

namespace {

// Bullet treats a body of zero mass as static, so the mass setter raises zero and negative values
// to this floor.
constexpr float MinimumMass = 1e-7f;

}  // namespace

const TypeInfo& Rigidbody::Type() {
    static const auto info = TypeInfo::Define<Rigidbody, Behaviour>("Rigidbody")
                                 .Field("mass", &Rigidbody::_mass)
                                 .Field("useGravity", &Rigidbody::_useGravity)
                                 .Field("isKinematic", &Rigidbody::_isKinematic);
    return info;
}

Rigidbody::~Rigidbody() {
    PhysicsWorld* world = PhysicsWorld::current();
    // A body can outlive the world, and then there is nothing left to unregister from.
    if (!world) return;
    if (_record) world->Remove(this);
    // Even one outside the world: the first body of its object, which the colliders below look for, may now be
    // another.
    world->BodyDestroyed();
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->Add(this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->Remove(this);
}

void Rigidbody::mass(float value) {
    _mass = std::max(MinimumMass, value);
    if (PhysicsWorld* world = PhysicsWorld::current()) world->BodyChanged(this);
}

void Rigidbody::useGravity(bool value) {
    // An unchanged value returns early, so the world is told only of real changes.
    if (_useGravity == value) return;
    _useGravity = value;
    if (PhysicsWorld* world = PhysicsWorld::current()) world->BodyChanged(this);
}

void Rigidbody::isKinematic(bool value) {
    if (_isKinematic == value) return;
    _isKinematic = value;
    if (PhysicsWorld* world = PhysicsWorld::current()) world->BodyChanged(this);
}

Vector3 Rigidbody::velocity() const {
    // Bullet's live value wins while there is a body; otherwise the stored one answers, such as a
    // velocity set before enabling.
    if (_record && _record->rigid) return FromBullet(_record->rigid->getLinearVelocity());
    return _velocity;
}

void Rigidbody::velocity(const Vector3& value) {
    _velocity = value;
    // A kinematic body keeps the value in the field only. For others the activate call matters,
    // because Bullet does not move a sleeping body even when its velocity is set.
    if (_record && _record->rigid && !_isKinematic) {
        _record->rigid->setLinearVelocity(ToBullet(value));
        _record->rigid->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (_record && _record->rigid) return FromBullet(_record->rigid->getAngularVelocity());
    return _angularVelocity;
}

void Rigidbody::angularVelocity(const Vector3& value) {
    _angularVelocity = value;
    if (_record && _record->rigid && !_isKinematic) {
        _record->rigid->setAngularVelocity(ToBullet(value));
        _record->rigid->activate(true);
    }
}

Vector3 Rigidbody::position() const { return _record ? _record->position : transform()->position(); }

void Rigidbody::position(const Vector3& value) {
    Transform* t = transform();
    // The transform is written first, then both halves of the pose are read back from it, so the
    // body is placed exactly where the transform stands.
    t->position(value);
    if (!_record) return;
    PhysicsWorld::current()->impl().PlaceBody(*_record, t->position(), t->rotation(), true);
}

Quaternion Rigidbody::rotation() const { return _record ? _record->rotation : transform()->rotation(); }

void Rigidbody::rotation(const Quaternion& value) {
    Transform* t = transform();
    t->rotation(value);
    if (!_record) return;
    PhysicsWorld::current()->impl().PlaceBody(*_record, t->position(), t->rotation(), true);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (!_record) return transform()->position();
    // The centre of mass is kept in the body's own space, so it is rotated before it is added:
    // position (5, 0, 0), centre (1, 0, 0) and a half turn about y give (4, 0, 0).
    return _record->position + _record->rotation * _record->centerOfMass;
}

void Rigidbody::MovePosition(const Vector3& target) {
    // With a record this only notes a target, and a later call replaces it; without one the
    // transform moves at once.
    if (_record) _record->movePosition = target;
    else transform()->position(target);
}

void Rigidbody::MoveRotation(const Quaternion& target) {
    if (_record) _record->moveRotation = Normalize(target);
    else transform()->rotation(target);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!_record || _isKinematic) return;
    // Nothing reaches Bullet here: pushes add up in the record, continuous and instant ones apart.
    // The two modes that ignore mass are multiplied by it first, so at mass 2 an acceleration of
    // (0, 3, 0) adds a force of (0, 6, 0).
    switch (mode) {
        case ForceMode::Force: _record->force += force; break;
        case ForceMode::Acceleration: _record->force += force * _mass; break;
        case ForceMode::Impulse: _record->impulse += force; break;
        case ForceMode::VelocityChange: _record->impulse += force * _mass; break;
    }
    // A zero force must not keep a resting body awake.
    if (_record->rigid && force != Vector3(0)) _record->rigid->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!_record || _isKinematic) return;
    AddForce(force, mode);
    const bool byMass = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    // AddForce scales only its own copy of the force, so the mass is applied again here. A force
    // (0, 10, 0) acting 1 along x from the centre of mass gives a torque of (0, 0, 10).
    const Vector3 turn = Cross(position - worldCenterOfMass(), byMass ? force * _mass : force);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) _record->torque += turn;
    else _record->angularImpulse += turn;
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (!_record || _isKinematic) return;
    const Vector3 centre = worldCenterOfMass();
    const float distance = Distance(centre, explosionPosition);
    if (explosionRadius > 0 && distance > explosionRadius) return;
    // Linear falloff: at distance 4 of radius 10 the factor is 0.6, and at the edge 0. A radius of
    // zero or less means full strength at any distance.
    const float falloff = explosionRadius > 0 ? 1 - distance / explosionRadius : 1;
    // Lowering the origin tilts the push upwards but leaves the falloff alone. With the blast at
    // (0, 0, 0), the centre at (3, 0, 0) and a modifier of 4, the direction is (0.6, 0.8, 0).
    const Vector3 lowered = explosionPosition - Vector3(0, upwardsModifier, 0);
    Vector3 direction = Normalize(centre - lowered);
    if (direction == Vector3(0)) direction = Vector3(0, 1, 0);
    AddForce(direction * (explosionForce * falloff), mode);
}

bool Rigidbody::IsSleeping() const {
    return _record && _record->rigid && !_isKinematic && _record->rigid->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (!_record || !_record->rigid || _isKinematic) return;
    // Pushes gathered before the call are dropped too, or they would still be waiting in the
    // record after the body had been put to rest.
    _record->force = _record->torque = _record->impulse = _record->angularImpulse = Vector3(0, 0, 0);
    _record->rigid->setLinearVelocity(btVector3(0, 0, 0));
    _record->rigid->setAngularVelocity(btVector3(0, 0, 0));
    _record->rigid->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (_record && _record->rigid) _record->rigid->activate(true);
}

}  // namespace Engine
