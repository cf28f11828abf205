// The enemy mover's physics steps, its kick when hurt and its reset on a level restart.
#include "enemies/EnemyMovement.h"

#include <algorithm>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "player/DamageInfo.h"

using Engine::Vector3;

// Drives an enemy's motion each physics step. FixedUpdate hands the step to the character
// controller found in Awake, or to a rigid body when there is none. Both paths begin with
// BlendedVelocity, which eases the stored velocity toward the input, and store the velocity the
// move produced, so the next blend starts from it. Damage adds a kick to that same velocity, and a
// level restart clears it along with the inputs.
void EnemyMovement::Awake() {
    velocity = Vector3(0, 0, 0);
    inputMovement = Vector3(0, 0, 0);
    _characterController = GetComponent<Engine::CharacterController>();
    _lastPosition = transform()->position();
}

Vector3 EnemyMovement::actualVelocity() const { return transform()->position() - _lastPosition; }

void EnemyMovement::FixedUpdate() {
    const float dt = Engine::Time::deltaTime();
    // Both movers divide by dt, so a zero step must stop here; the negated test also rejects NaN.
    if (!(dt > 0)) return;
    if (Engine::CharacterController* controller = _characterController.get())
        MoveWithCharacterController(*controller, dt);
    else if (Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>())
        MoveWithRigidbody(*body, dt);
}

Vector3 EnemyMovement::BlendedVelocity(float dt) const {
    const Vector3 target = transform()->TransformDirection(inputMovement * _moveSpeed);
    // Compares squared speeds, so a turn at equal speed uses _acceleration. With a rate of 10 and
    // a 0.02 s step the blend covers 0.2 of the gap: from rest toward 10 m/s gives 2, then 3.6.
    // The clamp stops long steps from overshooting the target.
    const float rate =
        Engine::SqrMagnitude(target) < Engine::SqrMagnitude(velocity) ? _deceleration : _acceleration;
    return velocity + (target - velocity) * std::clamp(rate * dt, 0.0f, 1.0f);
}

void EnemyMovement::MoveWithCharacterController(Engine::CharacterController& controller, float dt) {
    Engine::Transform* t = transform();
    const Vector3 start = t->position();
    Vector3 step = BlendedVelocity(dt) * dt;
    // Replaces the blended vertical step with the exact distance to the clamp height, whatever the
    // velocity says.
    if (_clampToGround) step.y = GroundClampHeight - start.y;
    const Engine::CollisionFlags flags = controller.Move(step);
    t->Rotate(Vector3(0, std::clamp(inputTurn, -1.0f, 1.0f) * _turnSpeed * dt, 0));
    // Measured from where the controller really ended up, so speed lost against a wall is not
    // carried into the next blend. The vertical part is dropped on ground contact to keep height
    // corrections from building up.
    const Vector3 measured = (t->position() - start) / dt;
    const bool below = (flags & Engine::CollisionFlags::Below) != Engine::CollisionFlags::None;
    velocity = Vector3(measured.x, below || controller.isGrounded() ? 0.0f : measured.y, measured.z);
}

void EnemyMovement::MoveWithRigidbody(Engine::Rigidbody& body, float dt) {
    _lastPosition = body.position();
    Vector3 v = BlendedVelocity(dt);
    const float h = _lastPosition.y;
    if (_isGrounded) {
        // This is a speed, not a jump to the ground: at height 0.5 the body sinks at 0.5 m/s, or
        // 0.01 m in a 0.02 s step. Above GroundedDropHeight it sinks without horizontal travel.
        if (h > 0) v.y = -h;
        if (h > GroundedDropHeight) v.x = v.z = 0;
    } else if (std::fabs(h - yOffset) > HoverTolerance) {
        v.y = yOffset - h;
    }
    if (_skidDampen > 0) {
        // Sideways drift is taken from the stored velocity, not from the new v.
        const float sideways = transform()->InverseTransformDirection(velocity).x;
        v += transform()->TransformDirection(
            Vector3(-sideways * std::clamp(1 - _skidDampen, 0.0f, 1.0f), 0, 0));
    }
    if (Engine::SqrMagnitude(v) > std::numeric_limits<float>::min()) {
        const Vector3 next = _lastPosition + v * dt;
        body.MovePosition(next);
        velocity = (next - _lastPosition) / dt;
    }
    if (std::fabs(inputTurn) > RigidbodyTurnDeadZone)
        body.MoveRotation(body.rotation() *
                          Engine::AngleAxis(std::clamp(inputTurn, -1.0f, 1.0f) * _turnSpeed * dt, Vector3(0, 1, 0)));
    // Motion comes from MovePosition and MoveRotation alone, so momentum the body picked up
    // elsewhere is cleared every step.
    body.angularVelocity(Vector3(0, 0, 0));
    body.velocity(Vector3(0, 0, 0));
}

void EnemyMovement::OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo) {
    if (!damageInfo) return;
    Vector3 d = transform()->position() - damageInfo->fromPosition;
    // Flattened before normalizing, so a hit from above or below does not weaken the horizontal
    // kick.
    d.y = 0;
    d = Engine::Normalize(d);
    // With the default settings 5 points of damage give 1 m/s. The inner max keeps the clamp's
    // upper bound from falling below its lower one.
    const Vector3 kick =
        d * std::clamp(damageInfo->damageAmount * _damageKickbackMultiplier, 0.0f, std::max(0.0f, _maxDamageKickback));
    velocity += kick;
    if (Engine::CharacterController* controller = _characterController.get())
        controller->Move(kick * Engine::Time::deltaTime());
}

void EnemyMovement::OnRestartLevel() {
    velocity = Vector3(0, 0, 0);
    inputMovement = Vector3(0, 0, 0);
    inputTurn = 0;
}

const Engine::TypeInfo& EnemyMovement::Type() {
    using M = EnemyMovement;
    static const auto info = Engine::TypeInfo::Define<M, Engine::Behaviour>("EnemyMovement")
                                 .Field("_moveSpeed", &M::_moveSpeed)
                                 .Field("_turnSpeed", &M::_turnSpeed)
                                 .Field("_acceleration", &M::_acceleration)
                                 .Field("_deceleration", &M::_deceleration)
                                 .Field("_damageKickbackMultiplier", &M::_damageKickbackMultiplier)
                                 .Field("_maxDamageKickback", &M::_maxDamageKickback)
                                 .Field("_clampToGround", &M::_clampToGround)
                                 .Field("_skidDampen", &M::_skidDampen)
                                 .Field("_isGrounded", &M::_isGrounded)
                                 .Field("velocity", &M::velocity)
                                 .Field("inputMovement", &M::inputMovement)
                                 .Field("inputTurn", &M::inputTurn)
                                 .Field("yOffset", &M::yOffset)
                                 .Message("OnDamageInflicted", &M::OnDamageInflicted)
                                 .Message("OnRestartLevel", &M::OnRestartLevel);
    return info;
}
