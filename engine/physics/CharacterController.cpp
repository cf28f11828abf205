// The character controller: collide and slide over sweeps of its capsule, in an up, a sideways and a down pass.
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace Engine {

namespace {

constexpr int MaxSlides = 4;         // sweeps per pass
constexpr int MaxRecoveries = 3;     // push-outs before a move
constexpr float Tiny = 1e-5f;        // metres
constexpr float SlopeTolerance = 1e-4f;  // of the cosine: a slope at the limit is walkable
const Vector3 Up(0, 1, 0);

Vector3 Horizontal(const Vector3& v) { return Vector3(v.x, 0, v.z); }

// The motion left after meeting the planes: along the last one, then along the crease with an earlier one it
// would go into; stopped by a third.
Vector3 ClipByPlanes(const Vector3& motion, const std::vector<Vector3>& planes) {
    const Vector3& last = planes.back();
    Vector3 v = motion;
    if (Dot(v, last) < 0) v -= Dot(v, last) * last;
    for (std::size_t i = 0; i + 1 < planes.size(); ++i) {
        if (Dot(v, planes[i]) >= -Tiny) continue;
        const Vector3 crease = Normalize(Cross(planes[i], last));
        v = crease * Dot(motion, crease);
        for (std::size_t k = 0; k + 1 < planes.size(); ++k)
            if (k != i && Dot(v, planes[k]) < -Tiny) return Vector3(0, 0, 0);
    }
    return v;
}

// The normal of the surface a sweep touched, which the slope limit is measured on: where the capsule's round
// bottom meets an edge the contact normal leans, and the face beyond the edge is what stands under it.
Vector3 SurfaceNormal(const CharacterController& controller, const PhysicsWorld::SweepHit& hit) {
    const Vector3 away = -Normalize(Horizontal(hit.normal));
    Vector3 surface = hit.normal;
    if (away != Vector3(0) && hit.normal.y > 0)
        PhysicsWorld::current()->ControllerSurface(controller, hit.point, away, surface);
    return surface;
}

}  // namespace

CharacterController* ControllerColliderHit::controller() const { return _controller.get(); }
Collider* ControllerColliderHit::collider() const { return _collider.get(); }

Rigidbody* ControllerColliderHit::rigidbody() const {
    const Collider* c = _collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

SceneObject* ControllerColliderHit::sceneObject() const {
    const Collider* c = _collider.get();
    return c ? c->sceneObject() : nullptr;
}

Transform* ControllerColliderHit::transform() const {
    const Collider* c = _collider.get();
    return c ? c->transform() : nullptr;
}

// What one Move learns as it goes.
struct CharacterController::Pass {
    enum Kind { Upward, Sideways, Downward };
    float footY = 0;        // the ground under the capsule when the move began
    float upward = 0;       // the motion's own upward part, without the step
    float stepTaken = 0;    // how far the step lifted the capsule
    float rise = 0;         // how far the motion's own upward part lifted it
    float walkableY = 1;    // the least normal.y of walkable ground
    bool onGround = false;  // the down pass ended on something
    bool groundWalkable = false;
    CollisionFlags flags = CollisionFlags::None;
    bool recordHits = true;  // some behaviour of the object takes OnControllerColliderHit
    std::vector<ControllerColliderHit> hits;
};

const TypeInfo& CharacterController::Type() {
    static const auto info = TypeInfo::Define<CharacterController, Collider>("CharacterController")
                                 .Field("center", &CharacterController::_center)
                                 .Field("radius", &CharacterController::_radius)
                                 .Field("height", &CharacterController::_height)
                                 .Field("slopeLimit", &CharacterController::_slopeLimit)
                                 .Field("stepOffset", &CharacterController::_stepOffset)
                                 .Field("skinWidth", &CharacterController::_skinWidth)
                                 .Field("minMoveDistance", &CharacterController::_minMoveDistance);
    return info;
}

void CharacterController::center(const Vector3& value) {
    _center = value;
    ShapeChanged();
}

void CharacterController::radius(float value) {
    _radius = std::max(0.0f, value);
    ShapeChanged();
}

void CharacterController::height(float value) {
    _height = std::max(0.0f, value);
    ShapeChanged();
}

void CharacterController::slopeLimit(float value) { _slopeLimit = std::clamp(value, 0.0f, 180.0f); }
void CharacterController::stepOffset(float value) { _stepOffset = std::max(0.0f, value); }

void CharacterController::skinWidth(float value) {
    _skinWidth = std::max(0.0f, value);
    ShapeChanged();
}

void CharacterController::minMoveDistance(float value) { _minMoveDistance = std::max(0.0f, value); }

Vector3 CharacterController::worldCenter() const {
    const Transform* t = transform();
    return t->position() + t->rotation() * (_center * t->lossyScale());
}

float CharacterController::worldRadius() const {
    const Vector3 s = glm::abs(transform()->lossyScale());
    return _radius * std::max(s.x, s.z);
}

float CharacterController::worldHeight() const {
    return std::max(_height * std::fabs(transform()->lossyScale().y), 2 * worldRadius());
}

Bounds CharacterController::ShapeBounds() const {
    const float r = worldRadius();
    return Bounds(worldCenter(), Vector3(2 * r, worldHeight(), 2 * r));
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
    PhysicsWorld* world = PhysicsWorld::current();
    FAIL_IF_V(!world || !isActiveAndEnabled(), CollisionFlags::None, "CharacterController.Move called on inactive controller");
    world->SyncIfAuto();
    if (Magnitude(motion) < _minMoveDistance) return _collisionFlags;

    const Vector3 start = worldCenter();
    Vector3 recovered = start;
    Recover(recovered);

    const bool listened = Detail::AnyBehaviourTold(sceneObject(), PhysicsCall::ControllerColliderHit);
    Pass pass;
    pass.recordHits = listened;
    Vector3 centre = recovered;
    MoveOnce(motion, isGrounded(), centre, pass);
    // A step that only landed higher on ground too steep to walk would climb it a step at a time: move again
    // without it.
    if (pass.stepTaken > 0 && pass.onGround && !pass.groundWalkable && centre.y > recovered.y + Tiny) {
        pass = Pass{};
        pass.recordHits = listened;
        centre = recovered;
        MoveOnce(motion, false, centre, pass);
    }

    Transform* t = transform();
    t->position(t->position() + (centre - start));
    world->ControllerMoved(*this);
    _collisionFlags = pass.flags;
    const float dt = Time::deltaTime();
    _velocity = dt > 0 ? (centre - start) / dt : Vector3(0, 0, 0);

    // One call per collider met, after the move, so the receivers see where it ended; none when no behaviour of
    // the object takes the call.
    if (!listened) return pass.flags;
    std::vector<const Collider*> told;
    for (const ControllerColliderHit& hit : pass.hits) {
        const Collider* c = hit.collider();
        if (!c || std::find(told.begin(), told.end(), c) != told.end()) continue;
        told.push_back(c);
        Detail::CallBehaviours(sceneObject(), Detail::PhysicsCalls::ControllerHit(), hit);
    }
    return pass.flags;
}

void CharacterController::MoveOnce(const Vector3& motion, bool allowStep, Vector3& centre, Pass& pass) {
    pass.footY = centre.y - worldHeight() * 0.5f - _skinWidth;
    pass.walkableY = std::cos(_slopeLimit * Deg2Rad) - SlopeTolerance;
    pass.upward = std::max(0.0f, motion.y);
    const Vector3 side = Horizontal(motion);
    const float step = allowStep && SqrMagnitude(side) > Tiny * Tiny ? _stepOffset : 0;

    if (pass.upward + step > 0) {
        const float before = centre.y;
        Slide(Pass::Upward, pass, centre, Up * (pass.upward + step));
        pass.stepTaken = std::max(0.0f, centre.y - before - pass.upward);
        pass.rise = centre.y - before - pass.stepTaken;
    }
    if (SqrMagnitude(side) > 0) Slide(Pass::Sideways, pass, centre, side);
    const float fall = std::max(0.0f, -motion.y) + pass.stepTaken;
    if (fall > 0) Slide(Pass::Downward, pass, centre, -Up * fall);
}

void CharacterController::Slide(int kind, Pass& pass, Vector3& centre, const Vector3& motion) {
    PhysicsWorld* world = PhysicsWorld::current();
    std::vector<Vector3> planes;
    Vector3 remaining = motion;
    float travelled = 0;
    for (int i = 0; i < MaxSlides; ++i) {
        const float length = Magnitude(remaining);
        if (length < Tiny) return;
        PhysicsWorld::SweepHit hit;
        if (!world->SweepController(*this, centre, remaining, hit)) {
            centre += remaining;
            return;
        }
        const Vector3 direction = remaining / length;
        const float travel = std::clamp(hit.distance, 0.0f, length);
        centre += direction * travel;
        travelled += travel;

        ControllerColliderHit record;
        record.point = hit.point;
        record.normal = hit.normal;
        record.moveDirection = direction;
        record.moveLength = travel;
        record._controller = this;
        record._collider = hit.collider;
        if (pass.recordHits) pass.hits.push_back(record);

        // Ground is walkable when its surface is no steeper than the limit and it lies no higher above the feet
        // than a step.
        const bool walkable = SurfaceNormal(*this, hit).y >= pass.walkableY &&
                              hit.point.y - (pass.footY + pass.rise) <= _stepOffset + SlopeTolerance;
        Vector3 plane = hit.normal;
        if (kind == Pass::Upward) {
            // Only the motion's own rise touches a ceiling; the step's lift merely stops short.
            if (travelled < pass.upward) pass.flags |= CollisionFlags::Above;
            return;
        }
        if (kind == Pass::Downward) {
            pass.flags |= CollisionFlags::Below;
            pass.onGround = true;
            pass.groundWalkable = walkable;
            if (walkable) return;  // standing; steeper ground is slid down
        } else {
            if (walkable) {
                pass.flags |= CollisionFlags::Below;
            } else {
                pass.flags |= hit.normal.y < -0.5f ? CollisionFlags::Above : CollisionFlags::Sides;
                // A wall: slide along it without climbing it.
                plane = Normalize(Horizontal(hit.normal));
                if (plane == Vector3(0)) return;
            }
        }
        planes.push_back(plane);
        const Vector3 rest = ClipByPlanes(remaining - direction * travel, planes);
        if (Dot(rest, motion) <= 0) return;
        remaining = rest;
    }
}

void CharacterController::Recover(Vector3& centre) const {
    PhysicsWorld* world = PhysicsWorld::current();
    for (int i = 0; i < MaxRecoveries; ++i) {
        const std::vector<Vector3> pushes = world->ControllerPenetrations(*this, centre);
        if (pushes.empty()) return;
        Vector3 push(0, 0, 0);
        // Each overlap asks for a way out; several along one direction ask once.
        for (const Vector3& p : pushes) {
            const float depth = Magnitude(p);
            const Vector3 out = p / depth;
            const float needed = depth - Dot(push, out);
            if (needed > 0) push += out * needed;
        }
        centre += push;
    }
}

}  // namespace Engine
