// The turret's state machine: the search, opening, tracking and firing on the laser, the sweep while searching,
// closing, its hits, death and the level restart.
#include "enemies/Turret.h"

#include "audio/MultiAudioSource.h"
#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyWorld.h"
#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/LineRenderer.h"
#include "framework/LayerPresets.h"
#include "framework/RoutineUtils.h"
#include "game/GameSession.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Weapon.h"

using Engine::Quaternion;
using Engine::Vector3;

namespace {

// Whether the collider is the object's own or one of its children's.
bool BelongsTo(const Engine::Collider* collider, const Engine::SceneObject* object) {
    // With no collider or no object the answer is no, so a ray that reports nothing to compare
    // cannot count as having found the target.
    if (!collider || !object) return false;
    const Engine::Transform* t = collider->transform();
    return t == object->transform() || t->IsChildOf(object->transform());
}

}  // namespace

// The actor's own auto-target point wins; without one, the point is AimHeight straight up from the
// actor's position. Sight checks, tracking and the opening turn share this point, so they agree on
// where the target is.
Vector3 Turret::AimPoint(const Actor& actor) {
    if (const Engine::Transform* point = actor.autoTargetPosition.get()) return point->position();
    return actor.transform()->position() + Vector3(0, AimHeight, 0);
}

// An actor without a health component counts as not standing. FindTarget applies this test when it
// picks a target; ActiveUpdate does not repeat it for a target already held.
bool Turret::IsStanding(const Actor* actor) {
    if (!actor || actor->sceneObject()->isDestroyed()) return false;
    const ActorHealth* health = actor->health();
    return health && !health->isDead && !health->isDowned;
}

// The machine is assigned first and its handlers are attached afterwards, since they belong to the
// new machine. Off and Dead get no update handler: leaving them takes a call from outside the
// update routines, such as Activate or OnRestartLevel.
void Turret::Awake() {
    _enemy = GetComponent<Enemy>();
    stateMachine = FSM<State>(_isActivated ? State::Idle : State::Off);
    stateMachine.onStateEnter += {this, &Turret::OnStateEnter};
    stateMachine.onStateUpdate[State::Idle] = {this, &Turret::IdleUpdate};
    stateMachine.onStateUpdate[State::Active] = {this, &Turret::ActiveUpdate};
    stateMachine.onStateUpdate[State::LostTarget] = {this, &Turret::LostTargetUpdate};
    stateMachine.onStateUpdate[State::Deactivated] = {this, &Turret::DeactivatedUpdate};
    stateMachine.onStateUpdate[State::Opening] = {this, &Turret::OpeningUpdate};
    stateMachine.onStateUpdate[State::Closing] = {this, &Turret::ClosingUpdate};
    ResetDifficultyVariables();
    _health = GetComponent<ActorHealth>();
    // This must follow the lookup of _health, because the helper reaches the health component
    // through that field and would skip it while it is null.
    SetColliderAndHealthEnabled(false);
    if (Enemy* enemy = _enemy.get())
        if (Weapon* weapon = enemy->weapon.get()) {
            // The callback holds a Ref and looks the turret up at each shot instead of capturing
            // this, so a shot that finds no turret does nothing.
            Engine::Ref<Turret> self = this;
            weapon->onWeaponFire = [self] {
                if (Turret* turret = self.get()) turret->OnWeaponFire();
            };
        }
}

// Builds new timers, dropping any time already counted. The lock and lose durations are scaled by
// the difficulty's aimTime: a duration of 2 with an aimTime of 1.5 gives 3 seconds. The beep
// interval is aimTime itself. A changed difficulty takes effect here, at Awake or a level restart.
void Turret::ResetDifficultyVariables() {
    const float aimTime = GameSession::CurrentDifficultyMultipliers().aimTime;
    _targetLockTimer = Framework::GameTimer(_targetLockDuration * aimTime);
    _loseTargetTimer = Framework::GameTimer(_loseTargetDuration * aimTime);
    _searchingBeepTimer = Framework::GameTimer(aimTime);
}

void Turret::Start() {
    // The node is looked up once, from where the turret stands at Start, and CheckLineOfSight
    // keeps using it afterwards.
    if (AINodeMap::hasInstance()) _onNode = AINodeMap::instance()->GetClosestNode(transform()->position());
    _lineOfSightMask = LayerPresets::WorldMask() | LayerPresets::DoorMask() | LayerPresets::PropMask();
    SetLaserEnabled(false);
    StartCoroutine(stateMachine.UpdateRoutine());
    // Keeps the flag as it stands now, because Activate changes _isActivated later and
    // OnRestartLevel needs the starting value.
    _didStartActivated = _isActivated;
    // Seeds the rotation that LateUpdate writes and the direction that Update compares against, so
    // the first frames start from the bearing's real pose and not from default values.
    if (const Engine::Transform* bearing = _bearingJoint.get()) {
        _bearingRotation = bearing->localRotation();
        lastAimVector = bearing->forward();
    }
}

// A repeated call returns early, so it cannot throw an opening or firing turret back to Idle.
void Turret::Activate() {
    if (_isActivated) return;
    stateMachine.state(State::Idle);
    _isActivated = true;
}

// Outside Active the shot plays no clip, so it cannot replace the opening or closing animation.
void Turret::OnWeaponFire() {
    if (stateMachine.state() == State::Active) PlayClip("attack");
}

// The two are switched together so that the turret can be hit from the start of Opening until
// Closing is left; Awake and OnDeath switch both off as well.
void Turret::SetColliderAndHealthEnabled(bool enabled) {
    if (Engine::Collider* collider = GetComponent<Engine::Collider>()) collider->enabled(enabled);
    if (ActorHealth* health = _health.get()) health->enabled(enabled);
}

void Turret::SetLaserEnabled(bool enabled) {
    if (Engine::LineRenderer* laser = _laserSight.get()) laser->enabled(enabled);
}

void Turret::StopSound() {
    if (MultiAudioSource* source = GetComponent<MultiAudioSource>())
        if (source->isPlaying()) source->Stop();
}

void Turret::PlayOnce(Engine::AudioClip* clip) {
    if (MultiAudioSource* source = GetComponent<MultiAudioSource>()) source->PlayOneShot(clip, 1);
}

void Turret::PlayClip(const char* name) {
    if (Engine::Animation* animation = _animation.get()) animation->Play(name);
}

void Turret::SetTrigger(bool pulled) {
    if (Enemy* enemy = _enemy.get())
        if (Weapon* weapon = enemy->weapon.get()) weapon->isTriggerPulled = pulled;
}

// The old state is wound up before the new one begins. Releasing the trigger here covers each way
// out of Active, including death and a level restart, so the update routines need not do it
// themselves.
void Turret::OnStateEnter(State oldState, State newState) {
    if (oldState == State::Closing)
        SetColliderAndHealthEnabled(false);
    else if (oldState == State::Active)
        SetTrigger(false);
    switch (newState) {
        case State::Off:
        case State::Idle:
            PlayClip("closed");
            StopSound();
            break;
        case State::Opening:
            PlayOnce(_openSound.get());
            SetColliderAndHealthEnabled(true);
            PlayClip("closed_to_open");
            if (const Actor* target = currentTarget.get())
                if (const Engine::Transform* bearing = _bearingJoint.get()) {
                    // Turns the world direction into one relative to the turret: a turret facing
                    // 90 degrees with its target at 120 gets a local yaw of 30. The result is used
                    // as the bearing's local rotation, which relies on the bearing's parent being
                    // aligned with the turret. A zero direction has no heading, so it is skipped.
                    const Vector3 toTarget = AimPoint(*target) - bearing->position();
                    if (Engine::SqrMagnitude(toTarget) > 0)
                        _bearingRotation = Engine::Inverse(transform()->rotation()) *
                                           Engine::LookRotation(Engine::Normalize(toTarget), Vector3(0, 1, 0));
                }
            break;
        case State::Active:
            PlayClip("open");
            // The turning sound is prepared here but not started; Update plays and pauses it as
            // the bearing moves.
            if (MultiAudioSource* source = GetComponent<MultiAudioSource>()) {
                source->clip(_turnSound.get());
                source->loop(true);
            }
            SetLaserEnabled(true);
            _targetLockTimer.Reset();
            break;
        case State::Closing:
            StopSound();
            PlayOnce(_closeSound.get());
            SetLaserEnabled(false);
            PlayClip("open_to_closed");
            break;
        case State::LostTarget:
            _searchingBeepTimer.Reset();
            _loseTargetTimer.Reset();
            break;
        case State::Deactivated: break;
        case State::Dead: StopSound(); break;
    }
}

// A target may already be set here, by a hit or by a Closing that kept it, and then the turret
// opens at once. A target found by the search below is acted on at the next run, after the poll
// wait.
Engine::Enumerator Turret::IdleUpdate() {
    if (currentTarget) {
        stateMachine.state(State::Opening);
        co_return;
    }
    FindTarget();
    co_yield RoutineUtils::WaitForGameSecondsRoutine(IdlePollTime);
}

// Adds up frame times until OpenCloseTime is reached. The animation clip is not consulted, so the
// constant and the clip's length have to match for the state change to fall at the clip's end.
Engine::Enumerator Turret::OpeningUpdate() {
    float counted = 0;
    while (true) {
        counted += Engine::Time::deltaTime();
        if (counted >= OpenCloseTime) {
            stateMachine.state(State::Active);
            co_return;
        }
        co_yield nullptr;
    }
}

// Counts like OpeningUpdate. Moving on to Idle makes OnStateEnter switch off the collider and
// health, so the turret can still be hit until the count is done.
Engine::Enumerator Turret::ClosingUpdate() {
    float counted = 0;
    while (true) {
        counted += Engine::Time::deltaTime();
        if (counted >= OpenCloseTime) {
            stateMachine.state(State::Idle);
            co_return;
        }
        co_yield nullptr;
    }
}

Engine::Enumerator Turret::ActiveUpdate() {
    // Only a target that is gone is lost here: one that can still be seen stays the target, standing or not.
    if (!currentTarget || currentTarget->sceneObject()->isDestroyed()) {
        stateMachine.state(State::LostTarget);
        co_return;
    }
    Actor& target = *currentTarget;
    // The laser check has to come first: it sets _aimingAtTarget, which decides the trigger below.
    // Firing therefore depends on the laser touching the target, not on the line of sight.
    UpdateLaserSight();
    _hasTargetLineOfSight = CheckLineOfSight(target);
    SetTrigger(_aimingAtTarget);
    // While the target is seen, the lock timer keeps restarting; once it is hidden, the turret
    // goes on aiming at the last place seen. With a 3 second lock, a target hidden for 2 seconds
    // and seen again gets the full 3 seconds anew.
    if (_hasTargetLineOfSight) {
        _lastKnownTargetLocation = AimPoint(target);
        _targetLockTimer.Reset();
    }
    AimAtTarget(_lastKnownTargetLocation);
    if (_targetLockTimer.Update(Engine::Time::deltaTime())) {
        stateMachine.state(State::LostTarget);
    } else if (!EnemyWorld::IsNearToPlayers(transform()->position(), NearPlayerDistance)) {
        // Closing for distance keeps the target: the closed turret opens toward it again.
        stateMachine.state(State::Closing);
    }
    co_return;
}

Engine::Enumerator Turret::LostTargetUpdate() {
    const float dt = Engine::Time::deltaTime();
    if (_searchingBeepTimer.Update(dt)) {
        PlayOnce(_beepSound.get());
        _searchingBeepTimer.Reset();
    }
    _loseTargetTimer.Update(dt);
    // While the alarm is on, a finished timer does not close the turret, and the search goes on.
    if (_loseTargetTimer.hasFinished() && !EnemyWorld::isAlarmTriggered()) {
        stateMachine.state(State::Closing);
        co_return;
    }
    UpdateLaserSight();
    // The result is kept until the end, so the sweep step is still made in the frame that finds a
    // target.
    const bool found = FindTarget();
    if (dt > 0)
        if (const Engine::Transform* bearing = _bearingJoint.get()) {
            // Flattens the bearing's heading to get a level rotation, moves towards it by one step
            // and then yaws by the same step. At 90 degrees per second and a frame of 0.02 seconds
            // the step is 1.8 degrees. A bearing pointing straight up or down has no level
            // heading, so it is left alone.
            Vector3 f = bearing->forward();
            f.y = 0;
            if (Engine::SqrMagnitude(f) > 0) {
                const Quaternion level =
                    Engine::Inverse(transform()->rotation()) * Engine::LookRotation(Engine::Normalize(f), Vector3(0, 1, 0));
                const float step = _turnSpeed * dt;
                const Quaternion levelled = Engine::RotateTowards(bearing->localRotation(), level, step);
                _bearingRotation = levelled * Engine::AngleAxis(step, Vector3(0, 1, 0));
            }
        }
    if (found) stateMachine.state(State::Active);
    co_return;
}

// Polls at the idle interval until a player is within WakeDistance, then goes to Idle, where the
// normal search decides whether to open.
Engine::Enumerator Turret::DeactivatedUpdate() {
    if (EnemyWorld::IsNearToPlayers(transform()->position(), WakeDistance)) {
        stateMachine.state(State::Idle);
        co_return;
    }
    co_yield RoutineUtils::WaitForGameSecondsRoutine(IdlePollTime);
}

// Takes the first standing player in list order that can be seen, not the nearest. The old target
// is dropped before the search, so a failed search leaves none.
bool Turret::FindTarget() {
    currentTarget = nullptr;
    Enemy* enemy = _enemy.get();
    const std::shared_ptr<AINode> ownNode = enemy ? enemy->GetClosestNode() : _onNode;
    for (Engine::SceneObject* object : EnemyWorld::GetPlayerObjects()) {
        Actor* actor = object ? object->GetComponent<Actor>() : nullptr;
        if (!IsStanding(actor)) continue;
        // The node test runs first and spares the raycast when the nodes cannot see each other.
        if (AINodeMap::CanSee(ownNode.get(), actor->GetClosestNode().get()) && CheckLineOfSight(*actor)) {
            currentTarget = actor;
            return true;
        }
    }
    return false;
}

bool Turret::CheckLineOfSight(Actor& target) {
    if (!AINodeMap::CanSee(_onNode.get(), target.GetClosestNode().get())) return false;
    const Engine::Transform* eye = _lineOfSightSamplePosition.get();
    const Vector3 from = eye ? eye->position() : transform()->position();
    const Vector3 to = AimPoint(target);
    const float distance = Engine::Distance(from, to);
    // Also keeps the division below from dividing by zero.
    if (distance <= 0) return true;
    Engine::RaycastHit hit;
    // The ray stops at the aim point, so hitting nothing means the way is clear. With the target
    // 10 metres off, a wall at 6 blocks the view, while a hit on the target's own collider still
    // counts as seeing it.
    if (!Engine::Physics::Raycast(from, (to - from) / distance, hit, distance,
                                  static_cast<std::uint32_t>(_lineOfSightMask)))
        return true;
    return BelongsTo(hit.collider(), target.sceneObject());
}

void Turret::UpdateLaserSight() {
    // Cleared before the early returns, so a missing laser or a ray that hits nothing leaves the
    // trigger released in ActiveUpdate.
    _aimingAtTarget = false;
    Engine::LineRenderer* laser = _laserSight.get();
    if (!laser) return;
    const Engine::Transform* t = laser->transform();
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(t->position(), t->forward(), hit, Engine::Infinity,
                                  static_cast<std::uint32_t>(_laserSightLayerMask)))
        return;
    const Actor* target = currentTarget.get();
    _aimingAtTarget = target && BelongsTo(hit.collider(), target->sceneObject());
    // The end point is given along the laser's own forward axis: a hit 7 metres away becomes (0,
    // 0, 7). With no hit, the line keeps its previous length.
    laser->SetPosition(1, Vector3(0, 0, hit.distance));
}

// Changes _bearingRotation and leaves writing the joint to LateUpdate. The turn is capped per
// frame: at 60 degrees per second and 0.1 second frames, a target 20 degrees away is reached in
// steps of 6, 6, 6 and 2.
void Turret::AimAtTarget(const Vector3& point) {
    const float dt = Engine::Time::deltaTime();
    const Engine::Transform* bearing = _bearingJoint.get();
    if (dt <= 0 || !bearing) return;
    const Vector3 toPoint = point - bearing->position();
    if (Engine::SqrMagnitude(toPoint) == 0) return;
    const Quaternion desired =
        Engine::Inverse(transform()->rotation()) * Engine::LookRotation(Engine::Normalize(toPoint), Vector3(0, 1, 0));
    _bearingRotation = Engine::RotateTowards(_bearingRotation, desired, _turnSpeed * dt);
}

void Turret::Update() {
    const State state = stateMachine.state();
    if (state != State::Active && state != State::LostTarget) return;
    const Engine::Transform* bearing = _bearingJoint.get();
    if (!bearing) return;
    const Vector3 aim = bearing->forward();
    if (MultiAudioSource* source = GetComponent<MultiAudioSource>()) {
        // Compares the heading with the one last recorded. That record is not refreshed outside
        // Active and LostTarget, so the first frame back measures the whole turn made in between.
        if (Engine::Angle(lastAimVector, aim) > TurnSoundThreshold) {
            if (!source->isPlaying()) source->Play();
        } else if (source->isPlaying()) {
            source->Pause();
        }
    }
    lastAimVector = aim;
}

// Writes the bearing after the animation has posed it, so that the turret's aim wins over the
// clip.
void Turret::LateUpdate() {
    const State state = stateMachine.state();
    debugState = static_cast<std::int32_t>(state);
    Engine::Transform* bearing = _bearingJoint.get();
    if (!bearing) return;
    // The clips posed the bearing this frame unless it still holds what the turret wrote last.
    if (!_bearingWrittenOnce || bearing->localRotation() != _bearingWritten) _bearingPose = bearing->localRotation();
    const float dt = Engine::Time::deltaTime();
    // In the remaining states the aim eases back to the clip's pose, by 0.4 of the way for a turn
    // speed of 10 and a 0.02 second frame. Opening is left out because OnStateEnter has already
    // turned the aim to the target.
    if (state != State::Active && state != State::LostTarget && state != State::Opening && dt > 0)
        _bearingRotation = Engine::Slerp(_bearingRotation, _bearingPose, dt * _turnSpeed * 2);
    bearing->localRotation(_bearingRotation);
    // Reads the value back from the transform, since next frame's exact comparison is against what
    // the transform reports.
    _bearingWritten = bearing->localRotation();
    _bearingWrittenOnce = true;
}

// A hit makes the attacker the target if there is none yet, which lets an idle turret open without
// having seen anyone. The shot's origin becomes the point to aim at until the attacker is in
// sight.
void Turret::OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo) {
    const ActorHealth* health = _health.get();
    if (!damageInfo || (health && health->isDead) || currentTarget) return;
    currentTarget = damageInfo->attackingActor.get();
    _lastKnownTargetLocation = damageInfo->fromPosition;
}

void Turret::OnDeath() {
    StopSound();
    SetColliderAndHealthEnabled(false);
    // Entering Dead from Active also releases the trigger, through OnStateEnter.
    stateMachine.state(State::Dead);
    if (Engine::SceneObject* removed = _removeOnDeath.get()) removed->SetActive(false);
}

void Turret::OnRestartLevel() {
    ResetDifficultyVariables();
    SetLaserEnabled(false);
    _isActivated = _didStartActivated;
    if (Engine::Collider* collider = GetComponent<Engine::Collider>()) collider->enabled(false);
    if (ActorHealth* health = _health.get()) health->enabled(true);
    PlayClip("closed");
    // The target is cleared before the state is set, or IdleUpdate would open towards the one from
    // before the restart. The state in turn relies on _isActivated having been restored above.
    currentTarget = nullptr;
    stateMachine.state(_isActivated ? State::Idle : State::Off);
    if (Engine::SceneObject* removed = _removeOnDeath.get()) removed->SetActive(true);
}

const Engine::TypeInfo& Turret::Type() {
    using T = Turret;
    // The description is built on the first call and shared by later ones. Its names are plain
    // strings, so renaming a member does not rename its entry.
    static const auto info = Engine::TypeInfo::Define<T, Engine::Behaviour>("Turret")
                                 .Enum(Engine::EnumInfo::Define<T::State>("Turret::State")
                                           .Value("Off", T::State::Off)
                                           .Value("Idle", T::State::Idle)
                                           .Value("Opening", T::State::Opening)
                                           .Value("Active", T::State::Active)
                                           .Value("Closing", T::State::Closing)
                                           .Value("LostTarget", T::State::LostTarget)
                                           .Value("Deactivated", T::State::Deactivated)
                                           .Value("Dead", T::State::Dead))
                                 .Field("_animation", &T::_animation)
                                 .Field("_lineOfSightSamplePosition", &T::_lineOfSightSamplePosition)
                                 .Field("_bearingJoint", &T::_bearingJoint)
                                 .Field("_turnSpeed", &T::_turnSpeed)
                                 .Field("_laserSight", &T::_laserSight)
                                 .Field("_laserSightLayerMask", &T::_laserSightLayerMask)
                                 .Field("_targetLockDuration", &T::_targetLockDuration)
                                 .Field("_loseTargetDuration", &T::_loseTargetDuration)
                                 .Field("_isActivated", &T::_isActivated)
                                 .Field("_removeOnDeath", &T::_removeOnDeath)
                                 .Field("_openSound", &T::_openSound)
                                 .Field("_closeSound", &T::_closeSound)
                                 .Field("_turnSound", &T::_turnSound)
                                 .Field("_beepSound", &T::_beepSound)
                                 .Field("debugState", &T::debugState)
                                 .Message("OnDamageInflicted", &T::OnDamageInflicted)
                                 .Message("OnDeath", &T::OnDeath)
                                 .Message("OnRestartLevel", &T::OnRestartLevel);
    return info;
}
