// EnemyMovement: the enemy mover: each physics step it turns the brain's movement and turn inputs into motion
// through the object's character controller (grounded) or its rigid body (grounded or hovering).
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

struct DamageInfo;

namespace Engine {
class CharacterController;
class Rigidbody;
class TypeInfo;
}  // namespace Engine

class EnemyMovement : public Engine::Behaviour {
public:
    // World heights of the ground clamp and of the grounded body's drop-before-moving test.
    static constexpr float GroundClampHeight = 0.01f;
    static constexpr float GroundedDropHeight = 0.1f;
    static constexpr float HoverTolerance = 0.01f;
    static constexpr float RigidbodyTurnDeadZone = 0.1f;

    float _moveSpeed = 10;     // metres per second at full input
    float _turnSpeed = 90;     // degrees per second at full input
    float _acceleration = 10;  // blend rates per second toward a faster or slower target velocity
    float _deceleration = 10;
    float _damageKickbackMultiplier = 1;  // kick speed per point of damage
    float _maxDamageKickback = 1;
    bool _clampToGround = false;  // character controller: hold the enemy at GroundClampHeight
    float _skidDampen = 0;        // rigid body: sideways correction when above 0
    bool _isGrounded = true;      // rigid body: grounded, or hovering at yOffset

    Engine::Vector3 velocity{0, 0, 0};       // world frame, metres per second
    Engine::Vector3 inputMovement{0, 0, 0};  // enemy's frame (x right, z forward); length 1 is full speed
    float inputTurn = 0;                     // clamped to -1..1 when used; positive turns right
    float yOffset = 0;                       // the height a hovering body holds

    float moveSpeed() const { return _moveSpeed; }
    void moveSpeed(float value) { _moveSpeed = value; }
    bool isGrounded() const { return _isGrounded; }
    // The displacement since the last recorded position (not divided by time).
    Engine::Vector3 actualVelocity() const;

    void OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo);
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    // The velocity blended toward the input's target over one step.
    Engine::Vector3 BlendedVelocity(float dt) const;
    void MoveWithCharacterController(Engine::CharacterController& controller, float dt);
    void MoveWithRigidbody(Engine::Rigidbody& body, float dt);

    Engine::Ref<Engine::CharacterController> _characterController;
    Engine::Vector3 _lastPosition{0, 0, 0};
};
