// PlayerMovement: moves a player character with the character controller each physics step: turns it by the look
// input (yaw on the body, pitch on the look pivot), accelerates toward the asked-for velocity, applies gravity,
// limits control in the air and takes knock-back.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/GameTimer.h"

class Actor;
class Player;
class PlayerControls;

namespace Engine {
class CharacterController;
class Transform;
class TypeInfo;
}

class PlayerMovement : public Engine::Behaviour {
public:
    static constexpr float RadiansToDegrees = 57.29578f;

    Engine::Vector3 velocity{0, 0, 0};  // measured over the last physics step, metres per second

    float moveSpeed() const;
    void moveSpeed(float value) { _moveSpeed = value; }
    Engine::Transform* lookVector() const { return _lookVector.get(); }
    void lookVector(Engine::Transform* pivot) { _lookVector = pivot; }

    // Adds `amount` to the velocity and takes the movement input away for `duration` seconds.
    void Knock(const Engine::Vector3& amount, float duration);
    // Turns the player by a look input in radians: yaw on the body, pitch (clamped) on the look pivot.
    void OnLookDelta(Engine::Vector2 lookDelta);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;

private:
    bool IsNetworkClone() const;
    bool IsDead() const;

    Engine::Ref<Engine::Transform> _lookVector;  // set on the template
    float _moveSpeed = 10;
    float _acceleration = 10;
    float _decelerationMultiplier = 1;
    float _pitchAngleLimit = 80;
    float _airMovement = 0.5f;
    float _gravityMultiplier = 2;
    float _lookSpringSpeed = 5;

    Engine::Ref<PlayerControls> _controls;
    Engine::Ref<Player> _player;
    Engine::Ref<Engine::CharacterController> _characterController;
    // On the same template, asked every step whether this is a network clone: kept from Awake, looked up again only
    // while there is none.
    mutable Engine::Ref<Actor> _actor;
    Framework::GameTimer _knockedTimer{0};
};
