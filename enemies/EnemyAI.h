// EnemyAI: the brain of the ordinary enemies: an eight-state machine (idle, deploying, active, aiming, attacking,
// melee attacking, injured, deactivated) over the brain base's skills, with difficulty-scaled timings.
#pragma once

#include <memory>

#include "enemies/AIBase.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Scene.h"
#include "framework/FSM.h"
#include "framework/GameTimer.h"
#include "framework/LayerPresets.h"

struct DamageInfo;
class Weapon;

class EnemyAI : public AIBase {
public:
    enum class State : std::int32_t {
        Idle = 0,
        Deploying = 1,
        Active = 2,
        Aiming = 3,
        Attacking = 4,
        MeleeAttacking = 5,
        Injured = 6,
        Deactivated = 7
    };

    // Seconds of game time.
    struct Timings {
        float averageAttackFrequency = 2;
        float attackDuration = 0.5f;
        float minAttackDuration = 0.2f;
        float injuryRecoveryTime = 0.1f;
        float aimDuration = 0.1f;
        float maxTimeInNode = 2;
        float targetFocusTime = 7;
        float deploymentDuration = 1;

        static const Engine::TypeInfo& Type();
    };

    static constexpr float DeactivateDistance = 50;  // metres: no living player nearer switches the enemy off
    static constexpr float WakeDistance = 40;        // metres: a living player nearer switches it on again
    static constexpr float DeactivatedPollTime = 0.2f;

    FSM<State> stateMachine{State::Idle};
    State currentState = State::Idle;
    Timings _timings;
    bool _alwaysFaceTarget = false;
    Engine::Ref<Weapon> _meleeWeapon;
    std::int32_t oldLayer = LayerPresets::EnemyUndeployedLayer;

    // From a spawner right after it made this enemy: from Idle into Deploying with a target and a first node.
    void Activate(Actor* target, std::shared_ptr<AINode> firstNode);

    void OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo);
    void OnRestartLevel() override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnSceneLoaded(Engine::Scene scene) override;

private:
    void ResetDifficultyVariables();
    void OnStateEnter(State oldState, State newState);
    void SetTrigger(Weapon* held, bool pulled);
    Weapon* rangedWeapon() const;
    // One frame of node following; a change of node restarts the in-node timer.
    void Follow();

    Engine::Enumerator IdleUpdate();
    Engine::Enumerator DeployingUpdate();
    Engine::Enumerator ActiveUpdate();
    Engine::Enumerator AimingUpdate();
    Engine::Enumerator AttackingUpdate();
    Engine::Enumerator MeleeAttackingUpdate();
    Engine::Enumerator InjuredUpdate();
    Engine::Enumerator DeactivatedUpdate();

    Framework::GameTimer _injuredTimer{0};
    Framework::GameTimer _attackDurationTimer{0};
    Framework::GameTimer _minAttackDurationTimer{0};
    Framework::GameTimer _attackFrequencyTimer{0};
    Framework::GameTimer _aimTimer{0};
    Framework::GameTimer _inNodeTimer{0};
    Framework::GameTimer _targetFocusTimer{0};
    State _stateBeforeInjured = State::Idle;
};
