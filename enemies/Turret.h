// Turret: a fixed enemy in a housing that opens when it sees a player, turns its gun on a bearing toward the
// player, fires while its laser rests on the player, searches with a sweep and a beep, and closes again.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/FSM.h"
#include "framework/GameTimer.h"

struct AINode;
struct DamageInfo;
class Actor;
class ActorHealth;
class Enemy;

namespace Engine {
class Animation;
class AudioClip;
class Collider;
class LineRenderer;
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

class Turret : public Engine::Behaviour {
public:
    enum class State : std::int32_t {
        Off = 0,
        Idle = 1,
        Opening = 2,
        Active = 3,
        Closing = 4,
        LostTarget = 5,
        Deactivated = 6,
        Dead = 7
    };

    static constexpr float OpenCloseTime = 2;        // seconds of frame time
    static constexpr float IdlePollTime = 0.2f;      // seconds of scaled time between searches
    static constexpr float NearPlayerDistance = 50;  // metres: no player nearer closes an active turret
    static constexpr float WakeDistance = 40;        // metres: a player nearer wakes a deactivated turret
    static constexpr float AimHeight = 1;            // metres above an actor without an aim point
    static constexpr float TurnSoundThreshold = 0.01f;  // degrees of gun travel a frame that play the turn sound

    Engine::Ref<Engine::Animation> _animation;
    Engine::Ref<Engine::Transform> _lineOfSightSamplePosition;
    Engine::Ref<Engine::Transform> _bearingJoint;
    float _turnSpeed = 45;
    Engine::Ref<Engine::LineRenderer> _laserSight;
    std::int32_t _laserSightLayerMask = 0;
    float _targetLockDuration = 1;
    float _loseTargetDuration = 3;
    bool _isActivated = true;
    Engine::Ref<Engine::SceneObject> _removeOnDeath;
    Engine::Ref<Engine::AudioClip> _openSound, _closeSound, _turnSound, _beepSound;

    Engine::Ref<Actor> currentTarget;
    FSM<State> stateMachine{State::Idle};
    std::int32_t debugState = 0;
    Engine::Vector3 lastAimVector{0, 0, 1};

    bool isActivated() const { return _isActivated; }
    State state() const { return stateMachine.state(); }
    bool aimingAtTarget() const { return _aimingAtTarget; }
    const Engine::Quaternion& bearingRotation() const { return _bearingRotation; }
    // Switches a switched-off turret on, into Idle; nothing for one already on.
    void Activate();

    void OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo);
    void OnDeath();
    void OnRestartLevel();
    void OnWeaponFire();

    // The point an actor is aimed at: its aim point, else its position raised by a metre.
    static Engine::Vector3 AimPoint(const Actor& actor);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void ResetDifficultyVariables();
    void OnStateEnter(State oldState, State newState);
    void SetColliderAndHealthEnabled(bool enabled);
    void SetLaserEnabled(bool enabled);
    void StopSound();
    void PlayOnce(Engine::AudioClip* clip);
    void PlayClip(const char* name);
    void SetTrigger(bool pulled);
    // Whether the actor can still be fought: it exists and is neither dead nor downed.
    static bool IsStanding(const Actor* actor);

    bool FindTarget();
    bool CheckLineOfSight(Actor& target);
    void UpdateLaserSight();
    void AimAtTarget(const Engine::Vector3& point);

    Engine::Enumerator IdleUpdate();
    Engine::Enumerator OpeningUpdate();
    Engine::Enumerator ActiveUpdate();
    Engine::Enumerator ClosingUpdate();
    Engine::Enumerator LostTargetUpdate();
    Engine::Enumerator DeactivatedUpdate();

    Engine::Ref<Enemy> _enemy;
    Engine::Ref<ActorHealth> _health;
    bool _hasTargetLineOfSight = false;
    bool _aimingAtTarget = false;
    std::int32_t _lineOfSightMask = 0;
    std::shared_ptr<AINode> _onNode;
    Engine::Vector3 _lastKnownTargetLocation{0, 0, 0};
    Framework::GameTimer _targetLockTimer{1};
    Framework::GameTimer _loseTargetTimer{3};
    Framework::GameTimer _searchingBeepTimer{1};
    Engine::Quaternion _bearingRotation = Engine::QuaternionIdentity;
    bool _didStartActivated = true;
    // The bearing's pose as the clips left it and what the turret wrote last (a bearing no clip poses keeps it).
    Engine::Quaternion _bearingPose = Engine::QuaternionIdentity;
    Engine::Quaternion _bearingWritten = Engine::QuaternionIdentity;
    bool _bearingWrittenOnce = false;
};
