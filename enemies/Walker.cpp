// The walker's brain: its seven states, the hip that turns apart from the legs, the toes that drive the walk and
// shake the players, the kick, the bursts and the death blast; and the level's mini-boss answer.
#include "enemies/Walker.h"

#include <cmath>

#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "enemies/AINode.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemyWorld.h"
#include "engine/animation/Animation.h"
#include "engine/core/Census.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "framework/ObjectTracker.h"
#include "framework/RoutineUtils.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/MusicManager.h"
#include "player/Actor.h"
#include "player/Player.h"
#include "player/Weapon.h"

using Engine::Quaternion;
using Engine::Vector3;

namespace {

// Drops the height so that distances and angles are measured on the ground plane. A point straight
// above or below gives a zero vector, which callers must rule out before they normalise it.
Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

// Seconds passed as the delay of each of the final blast sounds, so they overlap as one long
// rumble instead of playing as a single louder one.
constexpr float ExplosionDelays[] = {0, 0.05f, 0.15f};

}  // namespace

void Walker::Awake() {
    AIBase::Awake();
    // The routines and the enter handler are bound here because Start launches the driver that
    // runs them. Most routines do a single pass and end, so a state lasts only as long as the
    // driver keeps starting its routine again.
    stateMachine.onStateUpdate[State::Idle] = {this, &Walker::IdleUpdate};
    stateMachine.onStateUpdate[State::Walking] = {this, &Walker::WalkingUpdate};
    stateMachine.onStateUpdate[State::Turning] = {this, &Walker::TurningUpdate};
    stateMachine.onStateUpdate[State::Attacking] = {this, &Walker::AttackingUpdate};
    stateMachine.onStateUpdate[State::Melee] = {this, &Walker::MeleeUpdate};
    stateMachine.onStateUpdate[State::Cooldown] = {this, &Walker::CooldownUpdate};
    stateMachine.onStateUpdate[State::Dead] = {this, &Walker::DeadUpdate};
    stateMachine.onStateEnter += {this, &Walker::OnStateEnter};
    _currentHipRotation = Engine::QuaternionIdentity;
    // Toes begin as grounded, so a walker that spawns standing makes no footfall on its first
    // frame.
    _toeJointsOnGround.assign(_toeJoints.size(), true);
    // The timers are built again from the fields because their member initialisers hold fixed
    // durations that take no account of values set on this walker.
    _inWalkTimer = Framework::GameTimer(_minWalkTime);
    _inAttackTimer = Framework::GameTimer(_minAttackTime);
    _attackDelayTimer = Framework::GameTimer(_attackStartDelay);
    _meleeAttackTimer = Framework::GameTimer(_meleeAttackDuration);
    _targetFocusTimer = Framework::GameTimer(_targetFocusDuration);
}

void Walker::Start() {
    AIBase::Start();
    StartCoroutine(stateMachine.UpdateRoutine());
    if (Engine::Animation* animation = _animation.get()) animation->Stop();
    _inWalkTimer.Reset();
    _inAttackTimer.Reset();
    _targetFocusTimer.Reset();
    currentNode(ClosestNode());
    // One killed before its first frame (a wave's enemy struck as it arrives) plays its death, not an idle loop
    // that its Dead routine would wait on for ever.
    if (Engine::Animation* animation = _animation.get())
        animation->Play(stateMachine.state() == State::Dead ? "death" : "idle");
    if (Weapon* kick = _meleeWeapon.get()) kick->Init(_enemy.get(), false);
    // The mover stays off while the walker idles. OnStateEnter switches it on when Idle is left
    // and off again when Idle is entered.
    if (EnemyMovement* mover = _enemyMovement.get()) mover->enabled(false);
}

// The focus timer runs here, outside the state routines, so time spent attacking or kicking also
// counts towards the next Refocus.
void Walker::Update() { _targetFocusTimer.Update(Engine::Time::deltaTime()); }

// Applies the hip rotation that SteerHip worked out, then reads the toes for footfalls and decides
// whether the movement loop should sound. The toe flags it leaves behind are what WalkingUpdate
// uses to hold or release the walk.
void Walker::LateUpdate() {
    if (Engine::Time::deltaTime() == 0) return;
    Engine::Transform* hip = _hipJoint.get();
    if (hip) hip->localRotation(_currentHipRotation);
    // The hip's forward is taken in body space, so turning the whole body does not count as hip
    // movement. Without a hip joint it stays at the initial value of _lastHipForward, and the toes
    // alone decide.
    const Vector3 h = hip ? transform()->InverseTransformDirection(hip->forward()) : Vector3(0, 0, 1);
    if (_toeJointsOnGround.size() != _toeJoints.size()) _toeJointsOnGround.resize(_toeJoints.size(), true);
    bool anyToeUp = false;
    for (std::size_t i = 0; i < _toeJoints.size(); ++i) {
        const Engine::Transform* toe = _toeJoints[i].get();
        // A missing toe keeps its grounded flag, so it neither makes a footfall nor counts as
        // lifted.
        if (!toe) continue;
        const bool down = toe->position().y < ToeDownHeight;
        // Only the change from lifted to grounded is a footfall: a toe going from 0.30 to 0.20
        // crosses the 0.25 limit and sounds once, and one resting at 0.20 stays silent.
        if (down && !_toeJointsOnGround[i]) {
            MultiAudioSource* source = ActorSource();
            if (source && _footstepSoundbank) source->PlayOneShot(*_footstepSoundbank);
            for (Engine::SceneObject* object : EnemyWorld::GetPlayerObjects())
                if (Player* player = object ? object->GetComponent<Player>() : nullptr)
                    player->ShakeFromPosition(transform()->position(), 1, FootfallShakeTime, FootfallShakeDistance);
        }
        _toeJointsOnGround[i] = down;
        anyToeUp = anyToeUp || !down;
    }
    // At 90 degrees a second and a 0.02 second frame the hip turns 1.8 degrees, well over the 0.1
    // degree limit, while tiny jitter stays under it.
    const bool moving = anyToeUp || Engine::Angle(h, _lastHipForward) > HipMovedAngle;
    if (MultiAudioSource* loop = _movementAudioSource.get()) {
        // The loop is touched only when movement starts or stops. Starting it on every moving
        // frame would restart the sound, and a new clip is fetched only at a start.
        if (moving && !loop->isPlaying()) {
            if (const MultiSoundBank* bank = _movementSoundbank.get()) {
                // The census of acts hears the bank as well as the clip the loop plays from it.
                if (Engine::Census::countingActs())
                    Engine::Census::CountActOf("sound", sceneObject(), bank->sceneObject()->name());
                loop->clip(bank->GetClip());
            }
            loop->loop(true);
            loop->Play();
        } else if (!moving && loop->isPlaying()) {
            loop->Stop();
        }
    }
    _lastHipForward = h;
}

// Moves the stored hip rotation one step towards a world direction; LateUpdate puts it on the
// joint. The limit applies to the goal and the speed to the step: with the defaults, a target 120
// degrees to the side gives a goal of 90, and a 0.1 second frame moves the hip 9 degrees towards
// it.
void Walker::SteerHip(const Vector3& direction) {
    // A zero direction has no heading to look along, so the hip keeps its present rotation.
    if (Engine::SqrMagnitude(direction) == 0) return;
    const Quaternion wanted = Engine::LookRotation(Engine::Normalize(direction), Vector3(0, 1, 0));
    // Removing the body's rotation turns the world heading into one relative to the legs, which is
    // what the hip limit is measured against.
    const Quaternion relative = Engine::Inverse(transform()->rotation()) * wanted;
    const Quaternion limited = Engine::RotateTowards(Engine::QuaternionIdentity, relative, _maxHipRotation);
    _currentHipRotation =
        Engine::RotateTowards(_currentHipRotation, limited, _hipTurnSpeed * Engine::Time::deltaTime());
}

void Walker::UpdateWalkingAnimation() {
    if (Engine::Time::deltaTime() == 0) return;
    Vector3 d = transform()->forward();
    // Without a node, or when standing exactly on it, the hip swings back in line with the body.
    if (_currentNode) {
        const Vector3 toNode = Flat(_currentNode->position - transform()->position());
        if (Engine::SqrMagnitude(toNode) > 0) d = Engine::Normalize(toNode);
    }
    SteerHip(d);
    FollowNodes(false);
    const EnemyMovement* mover = _enemyMovement.get();
    if (!mover) return;
    // The clip follows the mover's inputs as they stand after FollowNodes, so this choice must
    // come after that call. Walking wins over turning when both inputs are above their thresholds.
    const char* clip = "idle";
    if (Engine::Magnitude(mover->inputMovement) > WalkInputThreshold)
        clip = "walk";
    else if (std::fabs(mover->inputTurn) > TurnInputThreshold)
        clip = "turning";
    CrossFade(clip, _movementCrossfadeSpeed);
}

void Walker::AimAtTarget() {
    const Actor* target = currentTarget.get();
    if (!target || Engine::Time::deltaTime() == 0) return;
    const Engine::Transform* aim = target->autoTargetPosition.get();
    const Vector3 point = aim ? aim->position() : target->transform()->position();
    const Engine::Transform* hip = _hipJoint.get();
    // The direction runs from the hip joint, not the walker's feet, and keeps its height, so the
    // hip can tilt up or down to the target.
    SteerHip(point - (hip ? hip->position() : transform()->position()));
}

bool Walker::CheckForMelee() const {
    // Only a valid target is kicked: a dead one in front would hold the walker between the kick and the burst.
    if (!TargetIsValid()) return false;
    // Range and cone are measured from the body, not the hip. The angle has no sign, so the
    // default 20 degrees applies to either side: a target 5 metres away is kicked at 15 degrees
    // but not at 25.
    const Vector3 v = Flat(currentTarget->transform()->position() - transform()->position());
    return Engine::Magnitude(v) < _meleeAttackRange && Engine::Angle(v, transform()->forward()) < _meleeAttackCone;
}

// The result always has unit length: with no target, or one directly above or below, it falls back
// to the world's forward axis.
Vector3 Walker::GetToTargetVector() const {
    const Actor* target = currentTarget.get();
    if (!target) return Vector3(0, 0, 1);
    const Vector3 v = Flat(target->transform()->position() - transform()->position());
    return Engine::SqrMagnitude(v) > 0 ? Engine::Normalize(v) : Vector3(0, 0, 1);
}

void Walker::Refocus() {
    // The timer restarts only when a target is found, so a failed search is tried again on the
    // next pass instead of after another full focus period.
    if (_targetFocusTimer.hasFinished() && FindTarget(false)) _targetFocusTimer.Reset();
}

// The fine test runs only when the coarse one has passed.
bool Walker::InSight() { return HasCoarseLineOfSight() && HasFineLineOfSight(); }

void Walker::CrossFade(const char* clip, float length) {
    if (Engine::Animation* animation = _animation.get()) animation->CrossFade(clip, length);
}

MultiAudioSource* Walker::ActorSource() const {
    const Enemy* enemy = _enemy.get();
    return enemy ? enemy->audioSource.get() : nullptr;
}

void Walker::PlayOnActorSource(Engine::AudioClip* clip) {
    if (MultiAudioSource* source = ActorSource(); source && clip) source->PlayOneShot(clip, 1);
}

void Walker::SetRangedTrigger(bool pulled) {
    if (Enemy* enemy = _enemy.get())
        if (Weapon* weapon = enemy->weapon.get()) weapon->isTriggerPulled = pulled;
}

void Walker::SetKickTrigger(bool pulled) {
    if (Weapon* kick = _meleeWeapon.get()) kick->isTriggerPulled = pulled;
}

// A walker without an animation counts as not playing, so the waits in CooldownUpdate and
// DeadUpdate end at once instead of hanging.
bool Walker::AnyClipPlaying() const {
    const Engine::Animation* animation = _animation.get();
    return animation && animation->isPlaying();
}

// Undoes what the old state left running, then sets up the new one. Putting the clean-up on the
// exit side means that every way out of a state, death included, stops the walker and releases its
// triggers.
void Walker::OnStateEnter(State oldState, State newState) {
    EnemyMovement* mover = _enemyMovement.get();
    switch (oldState) {
        case State::Idle:
            if (mover) mover->enabled(true);
            // Sent on any exit from Idle, so a walker that falls back to Idle and wakes again
            // announces itself again. A level with no listener is allowed.
            Engine::SceneObject::SendMessageToAll(Engine::Msg<"OnWalkerWake">, {},
                                                  Engine::SendMessageOptions::DontRequireReceiver);
            break;
        case State::Walking:
        case State::Turning: StopMovement(); break;
        case State::Attacking:
            StopMovement();
            SetRangedTrigger(false);
            break;
        case State::Melee:
            StopMovement();
            SetKickTrigger(false);
            break;
        default: break;
    }
    switch (newState) {
        case State::Idle:
            CrossFade("idle", _movementCrossfadeSpeed);
            if (mover) mover->enabled(false);
            break;
        // No clip is chosen here, because UpdateWalkingAnimation picks one from the mover's inputs
        // on each walking pass.
        case State::Walking: _inWalkTimer.Reset(); break;
        case State::Turning: CrossFade("turning", _movementCrossfadeSpeed); break;
        case State::Attacking:
            PlayOnActorSource(_beginAttackSound.get());
            // Both timers start together, so the delay before firing is part of the minimum attack
            // time and does not add to it.
            _attackDelayTimer.Reset();
            _inAttackTimer.Reset();
            CrossFade("attack_shoot_IN", _movementCrossfadeSpeed);
            break;
        case State::Melee:
            _meleeAttackTimer.Reset();
            if (Engine::Animation* animation = _animation.get()) {
                // Stopped before the fade so that a clip left over from an earlier kick does not
                // carry on into this one.
                animation->Stop("attack_kick");
                animation->CrossFade("attack_kick", KickFadeTime);
            }
            break;
        case State::Cooldown:
            PlayOnActorSource(_endAttackSound.get());
            CrossFade("attack_shoot_OUT", _movementCrossfadeSpeed);
            break;
        case State::Dead:
            // This is the first blast, heard as the fall begins; DeadUpdate plays the staggered
            // ones once the death clip has ended.
            if (MultiAudioSource* source = ActorSource())
                if (_explosionSound) source->PlayOneShot(*_explosionSound);
            CrossFade("death", KickFadeTime);
            break;
    }
}

Engine::Enumerator Walker::IdleUpdate() {
    // A target found by the search below is acted on only in the next pass, after the poll wait,
    // so waking takes about 0.2 seconds of game time from the moment of finding it.
    if (TargetIsValid()) {
        stateMachine.state(State::Walking);
        co_return;
    }
    if (FindTarget(false)) _targetFocusTimer.Reset();
    co_yield RoutineUtils::WaitForGameSecondsRoutine(IdlePollTime);
}

Engine::Enumerator Walker::WalkingUpdate() {
    Refocus();
    if (CheckForMelee()) {
        stateMachine.state(State::Melee);
        co_return;
    }
    if (!TargetIsValid()) {
        stateMachine.state(State::Idle);
        co_return;
    }
    // The walker must have walked for the minimum time before it may stop to attack, and the sight
    // tests are skipped until then.
    if (_inWalkTimer.Update(Engine::Time::deltaTime()) && InSight()) {
        stateMachine.state(State::Turning);
        co_return;
    }
    UpdateWalkingAnimation();
    // The inputs are cleared only after the clip has been chosen. The walk clip therefore plays on
    // and lifts a toe, and the body travels only while one is up; clearing them earlier would
    // select the idle clip and the walk could not begin. An empty toe list counts as all down.
    bool allToesDown = true;
    for (bool down : _toeJointsOnGround) allToesDown = allToesDown && down;
    if (allToesDown)
        if (EnemyMovement* mover = _enemyMovement.get()) {
            mover->inputMovement = Vector3(0, 0, 0);
            mover->inputTurn = 0;
        }
    co_return;
}

Engine::Enumerator Walker::TurningUpdate() {
    Refocus();
    if (CheckForMelee()) {
        stateMachine.state(State::Melee);
        co_return;
    }
    if (!TargetIsValid()) {
        // Walking handles the lost target: its next pass either refocuses on another or drops to
        // Idle.
        stateMachine.state(State::Walking);
        co_return;
    }
    AimAtTarget();
    const Vector3 v = GetToTargetVector();
    const Vector3 forward = transform()->forward();
    // With the default limit this is 9 degrees, much tighter than the 72 degrees that
    // AttackingUpdate tolerates. The gap stops the walker from flickering between turning and
    // attacking when a target drifts slightly.
    if (Engine::Angle(v, forward) < FacingShare * _maxHipRotation) {
        stateMachine.state(State::Attacking);
        co_return;
    }
    if (EnemyMovement* mover = _enemyMovement.get()) {
        const Quaternion q = Engine::FromToRotation(forward, v);
        // DeltaAngle turns the 0 to 360 yaw into a signed one, so the body takes the shorter way
        // round: a yaw of 350 becomes -10 and gives an input of -1.
        mover->inputTurn = Engine::DeltaAngle(0, Engine::EulerAngles(q).y) * TurnInputScale;
        mover->inputMovement = Vector3(0, 0, 0);
    }
    co_return;
}

// Holds the burst until the minimum time has passed, then for as long as the target is seen and
// near enough to the front. It does not call Refocus, so a burst stays on the target it began
// with.
Engine::Enumerator Walker::AttackingUpdate() {
    if (CheckForMelee()) {
        stateMachine.state(State::Melee);
        co_return;
    }
    // Nothing playing means that the opening clip has run out, which is the cue for the firing
    // loop.
    if (!AnyClipPlaying())
        if (Engine::Animation* animation = _animation.get()) animation->Play("attack_shoot_LOOP");
    if (!TargetIsValid()) {
        stateMachine.state(State::Cooldown);
        co_return;
    }
    AimAtTarget();
    const float dt = Engine::Time::deltaTime();
    // The trigger stays released until the start delay is over and is then held; leaving the state
    // lets it go.
    SetRangedTrigger(_attackDelayTimer.Update(dt));
    if (!_inAttackTimer.Update(dt)) co_return;
    if (InSight() && Engine::Angle(GetToTargetVector(), transform()->forward()) <= KeepAimShare * _maxHipRotation)
        co_return;
    stateMachine.state(State::Cooldown);
}

Engine::Enumerator Walker::MeleeUpdate() {
    _meleeAttackTimer.Update(Engine::Time::deltaTime());
    // The trigger waits for the leg to swing, then stays pulled until OnStateEnter releases it on
    // the way out.
    if (_meleeAttackTimer.GetTimePassed() > MeleeTriggerDelay) SetKickTrigger(true);
    // Only the target's presence is checked, not whether it is still valid, so a kick that has
    // begun is carried through even if its target dies.
    if (const Actor* target = currentTarget.get()) {
        const Vector3 at = target->transform()->position();
        if (Weapon* kick = _meleeWeapon.get()) kick->transform()->LookAt(at);
        FacePosition(at);
    }
    AimAtTarget();
    // The kick leads to Attacking whatever the target does. AttackingUpdate tests for melee first,
    // so a target still close in front is kicked again straight away.
    if (_meleeAttackTimer.hasFinished()) stateMachine.state(State::Attacking);
    co_return;
}

Engine::Enumerator Walker::CooldownUpdate() {
    if (CheckForMelee()) {
        stateMachine.state(State::Melee);
        co_return;
    }
    // The wait stays inside this routine and keeps the hip on the target while the closing clip
    // plays. Melee is tested only before it, so no kick interrupts the clip.
    while (AnyClipPlaying()) {
        AimAtTarget();
        co_yield nullptr;
    }
    // A visible target more than 72 degrees off the body's front, with the default limit, is
    // turned to at once. One at 30 degrees, or out of sight, sends the walker walking, where the
    // minimum walk time applies before the next attack.
    if (TargetIsValid() && InSight() &&
        Engine::Angle(GetToTargetVector(), transform()->forward()) > KeepAimShare * _maxHipRotation)
        stateMachine.state(State::Turning);
    else
        stateMachine.state(State::Walking);
}

Engine::Enumerator Walker::DeadUpdate() {
    while (AnyClipPlaying()) co_yield nullptr;
    // The explosions come after the death clip but before the object is destroyed, while its
    // components can still be reached.
    if (Enemy* enemy = _enemy.get()) enemy->CreateExplosions();
    MultiAudioSource* source = ActorSource();
    // The blasts go through the manager at a fixed position because the walker's own source goes
    // away with its object. Position and range are read first, with the walker's position and 20
    // metres standing in when it has no source.
    if (MultiAudioManager* audio = MultiAudioManager::instance(); audio && _explosionSound) {
        const Vector3 at = source ? source->transform()->position() : transform()->position();
        const float range = source ? source->maxDistance() : FootfallShakeDistance;
        for (float delay : ExplosionDelays) audio->PlayOneShot(*_explosionSound, at, range, delay);
    }
    ObjectTracker::TrackedDestroy(sceneObject());
    // The object is gone or switched off; the driver waits for the restart.
    while (true) co_yield nullptr;
}

void Walker::OnDeath() {
    // A second death message does nothing, so the broadcast and the achievement happen once per
    // death.
    if (stateMachine.state() == State::Dead) return;
    stateMachine.state(State::Dead);
    Engine::SceneObject::SendMessageToAll(Engine::Msg<"OnWalkerDeath">, {},
                                          Engine::SendMessageOptions::DontRequireReceiver);
    GameSession::UnlockAchievement(_walkerKillAchievement);
}

void Walker::OnRestartLevel() {
    AIBase::OnRestartLevel();
    stateMachine.state(State::Idle);
    // The running routine may be parked for good, as DeadUpdate is, so all routines are dropped
    // and a single new driver is started. Starting one without stopping the old would leave two
    // driving the same state machine.
    StopAllCoroutines();
    StartCoroutine(stateMachine.UpdateRoutine());
}

const Engine::TypeInfo& Walker::Type() {
    using T = Walker;
    // Built on the first call and shared afterwards. The strings are separate from the member
    // names, so renaming a member does not change the name it is registered under.
    static const auto info = Engine::TypeInfo::Define<T, AIBase>("Walker")
                                 .Field("_animation", &T::_animation)
                                 .Field("_hipJoint", &T::_hipJoint)
                                 .Field("_hipTurnSpeed", &T::_hipTurnSpeed)
                                 .Field("_maxHipRotation", &T::_maxHipRotation)
                                 .Field("_toeJoints", &T::_toeJoints)
                                 .Field("_movementAudioSource", &T::_movementAudioSource)
                                 .Field("_footstepSoundbank", &T::_footstepSoundbank)
                                 .Field("_movementSoundbank", &T::_movementSoundbank)
                                 .Field("_beginAttackSound", &T::_beginAttackSound)
                                 .Field("_endAttackSound", &T::_endAttackSound)
                                 .Field("_minWalkTime", &T::_minWalkTime)
                                 .Field("_attackStartDelay", &T::_attackStartDelay)
                                 .Field("_minAttackTime", &T::_minAttackTime)
                                 .Field("_movementCrossfadeSpeed", &T::_movementCrossfadeSpeed)
                                 .Field("_meleeWeapon", &T::_meleeWeapon)
                                 .Field("_meleeAttackCone", &T::_meleeAttackCone)
                                 .Field("_meleeAttackRange", &T::_meleeAttackRange)
                                 .Field("_meleeAttackDuration", &T::_meleeAttackDuration)
                                 .Field("_targetFocusDuration", &T::_targetFocusDuration)
                                 .Field("_explosionSound", &T::_explosionSound)
                                 .Field("_walkerKillAchievement", &T::_walkerKillAchievement)
                                 .Message("OnDeath", &T::OnDeath);
    return info;
}

// Can run several times in one level, since OnStateEnter sends this message each time a walker
// leaves Idle. Without a music manager it does nothing.
void WalkerMiniBoss::OnWalkerWake() {
    if (MusicManager* music = MusicManager::instance()) music->StartMiniBossMusic();
}

// Reached through the broadcast in Walker::OnDeath, so any walker's death raises the alarm, not
// only that of a particular one.
void WalkerMiniBoss::OnWalkerDeath() {
    if (LevelManager* level = LevelManager::instance()) level->TriggerAlarm();
}

const Engine::TypeInfo& WalkerMiniBoss::Type() {
    // These names must match the ones Walker broadcasts. The messages need no receiver, so a
    // mismatch would fail silently.
    static const auto info = Engine::TypeInfo::Define<WalkerMiniBoss, Engine::Behaviour>("WalkerMiniBoss")
                                 .Message("OnWalkerWake", &WalkerMiniBoss::OnWalkerWake)
                                 .Message("OnWalkerDeath", &WalkerMiniBoss::OnWalkerDeath);
    return info;
}
