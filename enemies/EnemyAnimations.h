// The enemy body animations: the general clip player driver, the crawler, the flyer and the tank. They follow the
// brain's state machine and the mover's inputs and change no behaviour, except the crawler's speed and the
// flyer's hover height.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "enemies/EnemyAI.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

struct DamageInfo;
class Enemy;
class EnemyMovement;

namespace Engine {
class Animation;
class AudioClip;
class ParticleSystem;
class Renderer;
class Transform;
class TypeInfo;
}  // namespace Engine

// Cross-fades to a named clip when the brain enters Idle, Active, Aiming or Attacking.
class EnemyAnimation : public Engine::Behaviour {
public:
    std::string _idleAnimation, _activeAnimation, _aimAnimation, _attackAnimation;
    Engine::Ref<Engine::Animation> _targetAnimation;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    void OnStateEnter(EnemyAI::State oldState, EnemyAI::State newState);
    Engine::Ref<EnemyAI> _enemyAI;
};

// The crawler: banks on its turn input, charges its target at a run in its attack-mode clip, and shows an
// electric effect while it strikes.
class CrawlerAnimation : public Engine::Behaviour {
public:
    static constexpr float BankOnTurn = 0.5f;   // |turn input| above: bank to that side
    static constexpr float BankOffTurn = 0.25f;  // below: level out
    static constexpr float ChargeRange = 12;     // metres
    static constexpr float ChargeCone = 45;      // degrees off the nose
    static constexpr float RunCone = 30;
    static constexpr float MeleeBlendTime = 0.3f;

    Engine::Ref<Engine::Transform> _modelRoot;  // set in the scene; unused
    Engine::Ref<Engine::Animation> _animation;
    float _attackModeBlendDuration = 1;
    float _bankBlendDuration = 0.5f;
    Engine::Ref<Engine::Renderer> _tazerEffect;
    float _moveSpeed = 3;
    float _runSpeed = 6;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnStateEnter(EnemyAI::State oldState, EnemyAI::State newState);
    Engine::Ref<EnemyMovement> _enemyMovement;
    Engine::Ref<EnemyAI> _enemyAI;
};

// The flyer: its model tilts with velocity, acceleration and turning, its directional parts lean with its input,
// and it sinks while it moves. Nothing is computed while no camera sees it.
class HoverAnimation : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Transform> _modelTransform;
    std::vector<Engine::Ref<Engine::Transform>> _directionalTransforms;
    Engine::Ref<Engine::Renderer> _visibilityCheck;
    Engine::Ref<Engine::Renderer> _lowQualityVisiblityCheck;
    float _velocityTiltAngle = 15;
    float _accelerationTiltAngle = 30;
    float _yawTiltAngle = 10;
    float _turnTiltAngle = 5;
    float _tiltSpeed = 5;
    float _maxTilt = 5;
    float _directionalTiltAngle = 10;
    float _movementDrop = 0;
    float _maxMovementDrop = 0;

    bool wasVisible() const { return _wasVisible; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    Engine::Ref<EnemyMovement> _movement;
    Engine::Vector3 _lastVelocity{0, 0, 0};
    bool _wasVisible = true;
};

// The tank: scrolling tracks, an upper joint that turns toward its next node or its target and leans from hits,
// charge particles and sound while it aims, and electric effects while it strikes.
class TankAnimation : public Engine::Behaviour {
public:
    static constexpr float HitLeanFactor = 0.2f;

    Engine::Ref<Engine::Renderer> _tankTrackRenderer;
    float _trackMovementScale = 1;
    std::vector<Engine::Ref<Engine::Renderer>> _tazerEffects;
    Engine::Ref<Engine::ParticleSystem> _chargeParticles;
    Engine::Ref<Engine::Transform> _tiltJoint;
    float _maxTiltAngle = 15;
    float _tiltRotationSpeed = 20;
    float _maxRotationAngle = 60;
    float _injuryRecoverySpeed = 20;
    Engine::Ref<Engine::AudioClip> _chargeShotSound;

    const Engine::Quaternion& tiltRotation() const { return _tiltRotation; }
    float trackPosition() const { return _trackPosition; }
    void SetTazerEffectEnabled(bool enabled);

    void OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo);
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnStateEnter(EnemyAI::State oldState, EnemyAI::State newState);
    Engine::Ref<EnemyMovement> _enemyMovement;
    Engine::Ref<EnemyAI> _enemyAI;
    Engine::Ref<Enemy> _enemy;
    float _trackPosition = 0;
    Engine::Quaternion _tiltRotation = Engine::QuaternionIdentity;
    // The joint's pose as the clips left it, and what this component wrote last, so a joint no clip poses is not
    // turned again on top of its own last turn.
    Engine::Quaternion _jointPose = Engine::QuaternionIdentity;
    Engine::Quaternion _jointWritten = Engine::QuaternionIdentity;
    bool _jointWrittenOnce = false;
};
