// CharacterController: an upright capsule that moves only when told to, sliding along walls, climbing steps and
// walkable slopes; queries and triggers see it as a collider.
#pragma once

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace Engine {

class CharacterController;
class Rigidbody;
class SceneObject;
class Transform;

// Which parts of the capsule touched something during the last Move; flags combine with | and test with &.
enum class CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }

// What a Move ran into, as the controller's object is told through OnControllerColliderHit.
struct ControllerColliderHit {
    Vector3 point{0, 0, 0};          // on the surface that was hit
    Vector3 normal{0, 0, 0};         // of that surface
    Vector3 moveDirection{0, 0, 0};  // unit direction of the part of the move that hit
    float moveLength = 0;            // how far that part went before the hit

    CharacterController* controller() const;
    Collider* collider() const;
    Rigidbody* rigidbody() const;
    SceneObject* sceneObject() const;
    Transform* transform() const;

private:
    friend class CharacterController;
    Ref<CharacterController> _controller;
    Ref<Collider> _collider;
};

// Move works in three passes over sweeps of the capsule grown by skinWidth, so the capsule keeps that gap from
// what it touches:
// - up: the upward part of the motion, plus stepOffset when the last move stood on ground and this one goes
//   sideways;
// - sideways: collide and slide along what it meets, up to four times; walkable ground no higher than stepOffset
//   above the feet is slid over, anything else is a wall, slid along horizontally;
// - down: the downward part of the motion plus the step taken; it stops on walkable ground and slides down what is
//   steeper than slopeLimit.
// A step that ends higher on ground steeper than slopeLimit is undone and the move made again without it.
// Before moving, the capsule is pushed out of what overlaps its skin.
class CharacterController : public Collider {
public:
    // Moves by the motion (metres, world space) and returns what was touched. A motion shorter than
    // minMoveDistance moves nothing and keeps the flags of the last move.
    CollisionFlags Move(const Vector3& motion);

    // Below was touched in the last Move.
    bool isGrounded() const { return (_collisionFlags & CollisionFlags::Below) != CollisionFlags::None; }
    CollisionFlags collisionFlags() const { return _collisionFlags; }
    // The displacement of the last Move over the frame time it ran in.
    Vector3 velocity() const { return _velocity; }

    Vector3 center() const { return _center; }  // of the capsule, in the object's space
    void center(const Vector3& value);
    float radius() const { return _radius; }
    void radius(float value);
    float height() const { return _height; }  // both caps included
    void height(float value);
    float slopeLimit() const { return _slopeLimit; }  // degrees from the horizontal
    void slopeLimit(float value);
    float stepOffset() const { return _stepOffset; }  // metres
    void stepOffset(float value);
    float skinWidth() const { return _skinWidth; }  // metres
    void skinWidth(float value);
    float minMoveDistance() const { return _minMoveDistance; }
    void minMoveDistance(float value);

    // The capsule in world units: always upright, its radius scaled by the larger horizontal scale.
    Vector3 worldCenter() const;
    float worldRadius() const;
    float worldHeight() const;

    static const TypeInfo& Type();

protected:
    Bounds ShapeBounds() const override;

private:
    struct Pass;
    void MoveOnce(const Vector3& motion, bool allowStep, Vector3& centre, Pass& pass);
    void Slide(int kind, Pass& pass, Vector3& centre, const Vector3& motion);
    // Pushes the centre out of what overlaps the capsule's skin.
    void Recover(Vector3& centre) const;

    Vector3 _center{0, 0, 0};
    float _radius = 0.5f;
    float _height = 2.0f;
    float _slopeLimit = 45.0f;
    float _stepOffset = 0.3f;
    float _skinWidth = 0.08f;
    float _minMoveDistance = 0.001f;
    CollisionFlags _collisionFlags = CollisionFlags::None;
    Vector3 _velocity{0, 0, 0};
};

}  // namespace Engine
