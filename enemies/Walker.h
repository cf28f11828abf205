// Walker: the large two-legged enemy: it walks the grid while a toe is lifted, turns its body to fire bursts,
// kicks a target close in front and blows up when it dies; and WalkerMiniBoss, the level's answer to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "enemies/AIBase.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/FSM.h"
#include "framework/GameTimer.h"

class MultiAudioSource;
class MultiSoundBank;
class Weapon;

namespace Engine {
class Animation;
class AudioClip;
class Transform;
class TypeInfo;
}  // namespace Engine

class Walker : public AIBase {
public:
    enum class State : std::int32_t { Idle = 0, Walking = 1, Turning = 2, Attacking = 3, Melee = 4, Cooldown = 5, Dead = 6 };

    static constexpr float ToeDownHeight = 0.25f;       // metres: a toe below this is on the ground
    static constexpr float FootfallShakeDistance = 20;  // metres
    static constexpr float FootfallShakeTime = 0.5f;    // seconds
    static constexpr float HipMovedAngle = 0.1f;        // degrees a frame that count as moving
    static constexpr float IdlePollTime = 0.2f;         // seconds of scaled time
    static constexpr float MeleeTriggerDelay = 0.15f;   // seconds into the kick before the trigger is pulled
    static constexpr float KickFadeTime = 0.3f;
    static constexpr float WalkInputThreshold = 0.2f;
    static constexpr float TurnInputThreshold = 0.01f;
    static constexpr float FacingShare = 0.1f;   // of the hip limit: facing the target well enough to attack
    static constexpr float KeepAimShare = 0.8f;  // of the hip limit: still aimed at the target
    static constexpr float TurnInputScale = 0.1f;

    Engine::Ref<Engine::Animation> _animation;
    Engine::Ref<Engine::Transform> _hipJoint;
    float _hipTurnSpeed = 90;
    float _maxHipRotation = 90;
    std::vector<Engine::Ref<Engine::Transform>> _toeJoints;
    Engine::Ref<MultiAudioSource> _movementAudioSource;
    Engine::Ref<MultiSoundBank> _footstepSoundbank;
    Engine::Ref<MultiSoundBank> _movementSoundbank;
    Engine::Ref<Engine::AudioClip> _beginAttackSound;
    Engine::Ref<Engine::AudioClip> _endAttackSound;
    float _minWalkTime = 1;
    float _attackStartDelay = 0.4f;
    float _minAttackTime = 0.4f;
    float _movementCrossfadeSpeed = 0.3f;
    Engine::Ref<Weapon> _meleeWeapon;
    float _meleeAttackCone = 20;
    float _meleeAttackRange = 6;
    float _meleeAttackDuration = 1;
    float _targetFocusDuration = 10;
    Engine::Ref<MultiSoundBank> _explosionSound;
    std::string _walkerKillAchievement = "achievement_walker_kill";  // the service's identifier

    FSM<State> stateMachine{State::Idle};

    State state() const { return stateMachine.state(); }
    const Engine::Quaternion& currentHipRotation() const { return _currentHipRotation; }
    const std::vector<bool>& toeJointsOnGround() const { return _toeJointsOnGround; }

    void OnDeath();
    void OnRestartLevel() override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    bool CheckForMelee() const;
    void AimAtTarget();
    Engine::Vector3 GetToTargetVector() const;
    void UpdateWalkingAnimation();
    void SteerHip(const Engine::Vector3& direction);
    void Refocus();
    bool InSight();
    void CrossFade(const char* clip, float length);
    // The `Enemy`'s own positional source (its `Actor::audioSource`), not the movement loop's.
    MultiAudioSource* ActorSource() const;
    void PlayOnActorSource(Engine::AudioClip* clip);
    void SetRangedTrigger(bool pulled);
    void SetKickTrigger(bool pulled);
    bool AnyClipPlaying() const;
    void OnStateEnter(State oldState, State newState);

    Engine::Enumerator IdleUpdate();
    Engine::Enumerator WalkingUpdate();
    Engine::Enumerator TurningUpdate();
    Engine::Enumerator AttackingUpdate();
    Engine::Enumerator MeleeUpdate();
    Engine::Enumerator CooldownUpdate();
    Engine::Enumerator DeadUpdate();

private:
    Engine::Quaternion _currentHipRotation = Engine::QuaternionIdentity;
    std::vector<bool> _toeJointsOnGround;
    Framework::GameTimer _inWalkTimer{1};
    Framework::GameTimer _inAttackTimer{0.4f};
    Framework::GameTimer _attackDelayTimer{0.4f};
    Framework::GameTimer _meleeAttackTimer{1};
    Framework::GameTimer _targetFocusTimer{10};
    Engine::Vector3 _lastHipForward{0, 0, 1};
};

// A level component: the mini-boss music when any walker wakes, the level alarm when one dies.
class WalkerMiniBoss : public Engine::Behaviour {
public:
    void OnWalkerWake();
    void OnWalkerDeath();

    static const Engine::TypeInfo& Type();
};
