// The ordinary enemy's brain: its state machine's passes, its enter listener and its difficulty-scaled timers.
#include "enemies/EnemyAI.h"

#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemyWorld.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Rigidbody.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "framework/RoutineUtils.h"
#include "game/GameSession.h"
#include "player/Actor.h"
#include "player/DamageInfo.h"
#include "player/Weapon.h"

using Engine::Vector3;

namespace {

// Clears both velocities before any sleep, so a body woken later starts from rest instead of going
// on with its old motion.
void StopBody(Engine::Rigidbody* body, bool sleep) {
    // An enemy without a rigid body has nothing to stop.
    if (!body) return;
    body->velocity(Vector3(0, 0, 0));
    body->angularVelocity(Vector3(0, 0, 0));
    if (sleep) body->Sleep();
}

}  // namespace

// Ties a handler to each of the eight states, but runs none of them yet: the passes begin when
// Start launches the update routine. Timers are built before the enemy is switched off, so a state
// change that comes ahead of Start finds them ready.
void EnemyAI::Awake() {
    AIBase::Awake();
    stateMachine.onStateUpdate[State::Idle] = {this, &EnemyAI::IdleUpdate};
    stateMachine.onStateUpdate[State::Deploying] = {this, &EnemyAI::DeployingUpdate};
    stateMachine.onStateUpdate[State::Active] = {this, &EnemyAI::ActiveUpdate};
    stateMachine.onStateUpdate[State::Aiming] = {this, &EnemyAI::AimingUpdate};
    stateMachine.onStateUpdate[State::Attacking] = {this, &EnemyAI::AttackingUpdate};
    stateMachine.onStateUpdate[State::MeleeAttacking] = {this, &EnemyAI::MeleeAttackingUpdate};
    stateMachine.onStateUpdate[State::Injured] = {this, &EnemyAI::InjuredUpdate};
    stateMachine.onStateUpdate[State::Deactivated] = {this, &EnemyAI::DeactivatedUpdate};
    stateMachine.onStateEnter += {this, &EnemyAI::OnStateEnter};
    // These three lengths do not depend on the difficulty, so they are set once here. The other
    // four timers are built, and later rebuilt, by ResetDifficultyVariables.
    _injuredTimer = Framework::GameTimer(_timings.injuryRecoveryTime);
    _attackDurationTimer = Framework::GameTimer(_timings.attackDuration);
    _inNodeTimer = Framework::GameTimer(_timings.maxTimeInNode);
    ResetDifficultyVariables();
    // The machine begins in Idle without a change of state, so nothing has switched the enemy off
    // yet. It is done by hand here, and leaving Idle in OnStateEnter switches it on.
    if (EnemyMovement* mover = _enemyMovement.get()) mover->enabled(false);
    if (Enemy* enemy = _enemy.get()) enemy->SetComponentsEnabled(false);
}

void EnemyAI::Start() {
    AIBase::Start();
    StartCoroutine(stateMachine.UpdateRoutine());
    if (Weapon* melee = _meleeWeapon.get()) {
        Enemy* enemy = _enemy.get();
        // Without an Enemy beside it the melee weapon gets a null owner and counts as not being a
        // network clone.
        melee->Init(enemy, enemy && enemy->isNetworkClone());
    }
    _inNodeTimer.StartTimer();
}

// A copy for reading only: the passes decide by the machine's own state, so writing currentState
// moves nothing and is overwritten at the next update.
void EnemyAI::Update() { currentState = stateMachine.state(); }

void EnemyAI::OnSceneLoaded(Engine::Scene) { ResetDifficultyVariables(); }

// Works from the unscaled _timings each time, so repeated calls do not compound.
// averageAttackFrequency is a length of time, so a larger multiplier makes attacks rarer: 2
// seconds times 1.5 gives a 3 second countdown. The timers are replaced, so whatever they had
// counted is lost.
void EnemyAI::ResetDifficultyVariables() {
    const auto multipliers = GameSession::CurrentDifficultyMultipliers();
    _attackFrequencyTimer = Framework::GameTimer(_timings.averageAttackFrequency * multipliers.rangedRateOfFire);
    _aimTimer = Framework::GameTimer(_timings.aimDuration * multipliers.aimTime);
    _targetFocusTimer = Framework::GameTimer(_timings.targetFocusTime * multipliers.aimTime);
    _minAttackDurationTimer = Framework::GameTimer(_timings.minAttackDuration * multipliers.aimTime);
}

void EnemyAI::Activate(Actor* target, std::shared_ptr<AINode> firstNode) {
    // An enemy that has already woken, or a second call, is left as it is: neither its target nor
    // its node is replaced.
    if (stateMachine.state() != State::Idle) return;
    stateMachine.state(State::Deploying);
    currentNode(std::move(firstNode));
    currentTarget = target;
    if (Enemy* enemy = _enemy.get()) enemy->usePathToFacePlayer = false;
}

// Interrupts whatever state the enemy is in, Idle and Deactivated included. The damage itself is
// not read here. Resetting the timer as well as on entry means a further hit during the recovery
// starts the recovery over.
void EnemyAI::OnDamageInflicted(std::shared_ptr<DamageInfo>) {
    stateMachine.state(State::Injured);
    _injuredTimer.Reset();
}

void EnemyAI::OnRestartLevel() {
    AIBase::OnRestartLevel();
    stateMachine.state(State::Idle);
    ResetDifficultyVariables();
    // A pass may be suspended in the middle of a wait. Left running, one from DeployingUpdate
    // would still switch the restarted enemy to Active, and a second update routine would run
    // beside the first.
    StopAllCoroutines();
    StartCoroutine(stateMachine.UpdateRoutine());
}

// Looked up at each use, so a weapon exchanged on the Enemy is picked up. The result may be null,
// which SetTrigger accepts.
Weapon* EnemyAI::rangedWeapon() const {
    const Enemy* enemy = _enemy.get();
    return enemy ? enemy->weapon.get() : nullptr;
}

void EnemyAI::SetTrigger(Weapon* held, bool pulled) {
    if (held) held->isTriggerPulled = pulled;
}

// Undoes what the old state had switched on before it sets up the new one, so the order of the two
// switches matters. States entered again from Injured keep their timers: a hit interrupts an aim
// or an attack rather than restarting it.
void EnemyAI::OnStateEnter(State oldState, State newState) {
    Engine::SceneObject* object = sceneObject();
    if (newState == State::Deploying) {
        oldLayer = object->layer();
        object->layer(LayerPresets::EnemyDeployingLayer);
    } else {
        // Back to the layer from before the deployment; a placed enemy that never deployed goes onto the enemies'
        // layer.
        object->layer(oldLayer);
    }
    Enemy* enemy = _enemy.get();
    EnemyMovement* mover = _enemyMovement.get();
    Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>();
    switch (oldState) {
        case State::Idle:
        case State::Deactivated:
            // Both states leave the enemy switched off, so leaving either turns the mover, the
            // body and the components back on, whatever comes next. That is how a hit wakes an
            // idle enemy on its way into Injured.
            if (mover) mover->enabled(true);
            if (body) body->WakeUp();
            if (enemy) enemy->SetComponentsEnabled(true);
            break;
        case State::Attacking: SetTrigger(rangedWeapon(), false); break;
        case State::MeleeAttacking: SetTrigger(_meleeWeapon.get(), false); break;
        default: break;
    }
    if (oldState == State::Idle) {
        // Held as a Ref and looked up again inside the callback, because the object may be gone by
        // the next frame.
        Engine::Ref<Engine::SceneObject> self = object;
        StartCoroutine(RoutineUtils::OnNextFrame([self] {
            if (Engine::SceneObject* o = self.get())
                o->SendMessage(Engine::Msg<"OnActorWake">, {}, Engine::SendMessageOptions::DontRequireReceiver);
        }));
    }
    // Released on any change of state, not just on leaving Attacking. It must stay ahead of the
    // switch below, where entering Attacking pulls the trigger again.
    SetTrigger(rangedWeapon(), false);
    switch (newState) {
        case State::Idle:
            if (enemy) enemy->SetComponentsEnabled(false);
            break;
        case State::Deploying: break;
        case State::Active:
            // Coming from Injured, node and countdown carry on. Coming from Idle, Aiming, an
            // attack or Deactivated, the enemy may be far from its last node, so it rejoins the
            // nodes at the closest one and picks on from there.
            if (oldState != State::Injured && oldState != State::Deploying) {
                _attackFrequencyTimer.Reset();
                currentNode(ClosestNode());
                PickNewNode();
            } else if (oldState == State::Deploying) {
                // A spawned enemy keeps its spawner's node but starts its attack countdown, or in a room whose
                // nodes all see each other it would never aim.
                _attackFrequencyTimer.Reset();
            }
            break;
        case State::Aiming:
            // An enemy hit after 0.06 seconds of a 0.1 second aim has just the remaining 0.04 to
            // go once it recovers.
            if (oldState != State::Injured) _aimTimer.Reset();
            break;
        case State::Attacking:
            if (oldState != State::Injured) {
                _attackDurationTimer.Reset();
                _minAttackDurationTimer.Reset();
            }
            SetTrigger(rangedWeapon(), true);
            break;
        case State::MeleeAttacking:
            if (oldState != State::Injured) {
                _attackDurationTimer.Reset();
                _minAttackDurationTimer.Reset();
            }
            SetTrigger(_meleeWeapon.get(), true);
            break;
        case State::Injured:
            _injuredTimer.Reset();
            // InjuredUpdate goes back to this state once the recovery is over.
            _stateBeforeInjured = oldState;
            break;
        case State::Deactivated:
            if (enemy) enemy->SetComponentsEnabled(false);
            if (mover) mover->enabled(false);
            StopBody(body, true);
            break;
    }
}

Engine::Enumerator EnemyAI::IdleUpdate() {
    StopBody(GetComponent<Engine::Rigidbody>(), true);
    // A target that is already set is acted on at once, without a search or a wait.
    if (currentTarget) {
        stateMachine.state(State::Active);
        co_return;
    }
    if (FindTarget(true)) _targetFocusTimer.Reset();
    // The random wait spreads the searches of several idle enemies over different frames.
    co_yield RoutineUtils::WaitForGameSecondsRoutine(Engine::Random::Range(0.1f, 0.2f));
}

Engine::Enumerator EnemyAI::DeployingUpdate() {
    // A spawned enemy still in the air is pushed downwards. The input is given once and stays set
    // during the wait below.
    if (EnemyMovement* mover = _enemyMovement.get())
        if (!mover->isGrounded()) mover->inputMovement = Vector3(0, -1, 0);
    co_yield RoutineUtils::WaitForGameSecondsRoutine(_timings.deploymentDuration);
    stateMachine.state(State::Active);
}

void EnemyAI::Follow() {
    if (!_currentNode) return;
    // The pointer is kept for comparison and not followed afterwards, since FollowNodes may let go
    // of the node it names.
    const AINode* before = _currentNode.get();
    FollowNodes(_alwaysFaceTarget);
    if (_currentNode.get() != before) _inNodeTimer.Reset();
}

// The checks run from the most basic to the most specific: a valid target, a due change of target,
// players near enough, a node, then an attack. One that changes the state ends the pass, so
// movement happens only when none of them did.
Engine::Enumerator EnemyAI::ActiveUpdate() {
    const float dt = GameTime::deltaTime();
    if (!TargetIsValid()) {
        // The target must be cleared before Idle, or IdleUpdate would find it still set and go
        // straight back to Active.
        currentTarget = nullptr;
        stateMachine.state(State::Idle);
        StopMovement();
        co_return;
    }
    _targetFocusTimer.Update(dt);
    if (_targetFocusTimer.hasFinished()) {
        // If the search finds nobody the timer is not reset, so the next pass searches again.
        if (FindTarget(true)) _targetFocusTimer.Reset();
        co_return;
    }
    // Switching off at 50 metres and on at 40 leaves a band in between: at 45 metres an active
    // enemy stays active and a deactivated one stays off, so it does not flip back and forth at a
    // border.
    if (!EnemyWorld::IsNearToPlayers(transform()->position(), DeactivateDistance)) {
        stateMachine.state(State::Deactivated);
        co_return;
    }
    if (!_currentNode && AINodeMap::hasInstance()) currentNode(ClosestNode());
    if (_currentNode) {
        // The pass yields twice below and so does not run on every frame; the tripled step makes
        // up for that. At 60 frames a second a pass adds 0.05 seconds, so the default 2 seconds
        // take 40 passes.
        _inNodeTimer.Update(dt * 3);
        if (_inNodeTimer.hasFinished()) {
            // Too long on the way to one node suggests the enemy is held up. It starts over from
            // the closest node and, if that has neighbours, heads for a random one of them.
            currentNode(ClosestNode());
            if (_currentNode && !_currentNode->neighbours.empty()) {
                const auto& neighbours = _currentNode->neighbours;
                const int pick = Engine::Random::Range(0, static_cast<int>(neighbours.size()));
                currentNode(AINodeMap::instance()->GetNode(neighbours[static_cast<std::size_t>(pick)]));
            }
            _inNodeTimer.Reset();
        }
        Actor* target = currentTarget.get();
        // Sight between the two nodes is the first test; the finer one is made when the countdown
        // runs out. Losing node sight restarts the countdown, so a target that reappears gets the
        // full wait again.
        if (_currentNode && target && AINodeMap::CanSee(_currentNode, target->GetClosestNode())) {
            const float distance = Engine::Distance(transform()->position(), target->transform()->position());
            // Despite its name this is an upper limit: the enemy must be nearer than it to count
            // down. Farther away the countdown pauses without being reset.
            if (distance < _weights.minAttackRange) {
                _attackFrequencyTimer.Update(dt * 3);
                if (_attackFrequencyTimer.hasFinished()) {
                    if (HasFineLineOfSight()) {
                        stateMachine.state(State::Aiming);
                        co_return;
                    }
                    _attackFrequencyTimer.Reset();
                }
            }
            // Reached when no aim was begun in this pass, so a ranged attack that is due comes
            // before a melee one.
            if (distance < _weights.meleeAttackRange && _meleeWeapon) {
                stateMachine.state(State::MeleeAttacking);
                co_return;
            }
        } else {
            _attackFrequencyTimer.Reset();
        }
    }
    Follow();
    co_yield nullptr;
    Follow();
    co_yield nullptr;
}

Engine::Enumerator EnemyAI::AimingUpdate() {
    if (_aimTimer.hasFinished()) {
        // Sight is tested again at the end of the aim, because the target may have gone behind
        // cover meanwhile.
        stateMachine.state(HasFineLineOfSight() ? State::Attacking : State::Active);
        co_return;
    }
    if (Actor* target = currentTarget.get()) {
        FacePosition(target->transform()->position());
        if (EnemyMovement* mover = _enemyMovement.get()) {
            mover->inputMovement = Vector3(0, 0, 0);
            // A turn input of 1 or -1 means the enemy is still turning at full rate, so the aim
            // counts down only once it roughly faces its target.
            if (std::fabs(mover->inputTurn) < 1) _aimTimer.Update(GameTime::deltaTime());
        }
        co_return;
    }
    stateMachine.state(State::Active);
}

// The firing is not done here: OnStateEnter pulled the trigger and releases it when this state
// ends. The pass keeps the enemy still and waits for the time to run out or the target to go.
Engine::Enumerator EnemyAI::AttackingUpdate() {
    StopMovement();
    _attackDurationTimer.Update(GameTime::deltaTime());
    if (_attackDurationTimer.hasFinished() || !currentTarget) stateMachine.state(State::Active);
    co_return;
}

// Chases the target while the melee trigger stays pulled. The longer timer ends the attack in any
// case; the shorter one merely delays the moment when distance may end it.
Engine::Enumerator EnemyAI::MeleeAttackingUpdate() {
    const float dt = GameTime::deltaTime();
    _attackDurationTimer.Update(dt);
    _minAttackDurationTimer.Update(dt);
    if (_attackDurationTimer.hasFinished() || !TargetIsValid()) {
        stateMachine.state(State::Active);
        co_return;
    }
    const Vector3 targetPosition = currentTarget->transform()->position();
    MoveToPosition(targetPosition);
    // The extra half metre keeps the enemy from dropping in and out at the edge: with a range of 3
    // it attacks below 3 but gives up beyond 3.5.
    if (_minAttackDurationTimer.hasFinished() &&
        Engine::Distance(transform()->position(), targetPosition) > _weights.meleeAttackRange + 0.5f)
        stateMachine.state(State::Active);
}

// An enemy hit while Idle goes on to Active instead, so being shot wakes it. With no valid target,
// ActiveUpdate sends it back to Idle.
Engine::Enumerator EnemyAI::InjuredUpdate() {
    StopMovement();
    _injuredTimer.Update(GameTime::deltaTime());
    if (_injuredTimer.hasFinished())
        stateMachine.state(_stateBeforeInjured == State::Idle ? State::Active : _stateBeforeInjured);
    co_return;
}

// The distance is tested every 0.2 seconds rather than each frame, so waking may lag behind a
// player's approach by about that long.
Engine::Enumerator EnemyAI::DeactivatedUpdate() {
    if (EnemyWorld::IsNearToPlayers(transform()->position(), WakeDistance)) {
        stateMachine.state(State::Active);
        co_return;
    }
    co_yield RoutineUtils::WaitForGameSecondsRoutine(DeactivatedPollTime);
}

const Engine::TypeInfo& EnemyAI::Timings::Type() {
    using T = Timings;
    static const auto info = Engine::TypeInfo::Define<T>("EnemyAI::Timings")
                                 .Field("averageAttackFrequency", &T::averageAttackFrequency)
                                 .Field("attackDuration", &T::attackDuration)
                                 .Field("minAttackDuration", &T::minAttackDuration)
                                 .Field("injuryRecoveryTime", &T::injuryRecoveryTime)
                                 .Field("aimDuration", &T::aimDuration)
                                 .Field("maxTimeInNode", &T::maxTimeInNode)
                                 .Field("targetFocusTime", &T::targetFocusTime)
                                 .Field("deploymentDuration", &T::deploymentDuration);
    return info;
}

const Engine::TypeInfo& EnemyAI::Type() {
    // The machine, the timers and the state before an injury are not registered; currentState
    // stands in for the machine's state.
    static const auto info = Engine::TypeInfo::Define<EnemyAI, AIBase>("EnemyAI")
                                 .Enum(Engine::EnumInfo::Define<EnemyAI::State>("EnemyAI::State")
                                           .Value("Idle", EnemyAI::State::Idle)
                                           .Value("Deploying", EnemyAI::State::Deploying)
                                           .Value("Active", EnemyAI::State::Active)
                                           .Value("Aiming", EnemyAI::State::Aiming)
                                           .Value("Attacking", EnemyAI::State::Attacking)
                                           .Value("MeleeAttacking", EnemyAI::State::MeleeAttacking)
                                           .Value("Injured", EnemyAI::State::Injured)
                                           .Value("Deactivated", EnemyAI::State::Deactivated))
                                 .Field("currentState", &EnemyAI::currentState)
                                 .Field("_timings", &EnemyAI::_timings)
                                 .Field("_alwaysFaceTarget", &EnemyAI::_alwaysFaceTarget)
                                 .Field("_meleeWeapon", &EnemyAI::_meleeWeapon)
                                 .Field("oldLayer", &EnemyAI::oldLayer)
                                 .Message("OnDamageInflicted", &EnemyAI::OnDamageInflicted);
    return info;
}
