// The enemy body animations: clips from the brain's state changes, the crawler's banks and charge, the flyer's
// tilt, lean and sinking, and the tank's tracks, joint turn, hit lean and charge effects.
#include "enemies/EnemyAnimations.h"

#include <cmath>

#include "audio/MultiAudioSource.h"
#include "enemies/AINode.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMovement.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "player/Actor.h"
#include "player/DamageInfo.h"
#include "rendering/UVAnimationManager.h"

using Engine::Quaternion;
using Engine::Vector3;
using State = EnemyAI::State;

namespace {

// The electric effects share one jittering copy of their material while they are on; switched off, they take
// their own material back. `createManager` makes the animation manager when there is none yet.
void AnimateTazer(Engine::Renderer& tazer, bool on, bool createManager) {
    // This test must come before instance(), which makes a manager when there is none. Callers
    // that merely switch an effect off, also during destruction, must not bring one into being.
    if (!createManager && !UVAnimationManager::hasInstance()) return;
    UVAnimationManager* manager = UVAnimationManager::instance();
    if (!manager) return;
    // Remove expects the material that Add handed out, so the two calls have to alternate for a
    // renderer. The callers keep to this by using the renderer's enabled flag as the record of
    // which came last.
    if (on) tazer.sharedMaterial(manager->Add(tazer.sharedMaterial(), UVAnimationManager::AnimationType::RandomHorizontal));
    else tazer.sharedMaterial(manager->Remove(tazer.sharedMaterial()));
}

constexpr float DefaultFadeLength = 0.3f;  // the clip player's own default cross-fade

// A missing clip player or an empty clip name leaves the running clip alone, so an enemy may go
// without some of its clips.
void CrossFadeTo(Engine::Animation* animation, const std::string& clip, float length = DefaultFadeLength) {
    if (animation && !clip.empty()) animation->CrossFade(clip, length);
}

// Clips on a higher layer take precedence over those below. A clip the player does not have is
// skipped.
void SetLayer(Engine::Animation* animation, const char* clip, int layer) {
    if (!animation) return;
    if (Engine::AnimationState* state = animation->GetState(clip)) state->layer = layer;
}

// A rotation of `degrees` about the axis, the angle limited to plus or minus `limit`.
Quaternion ClampedAxis(float degrees, float limit, const Vector3& axis) {
    // With a limit of 15, 40 degrees become 15 and -40 become -15. The limit must not be negative.
    return Engine::AngleAxis(Engine::Clamp(degrees, -limit, limit), axis);
}

}  // namespace

// ---- EnemyAnimation ----

// The listener goes on when the component wakes, not when it first runs: the brain switches this component off as
// it wakes, so a first run would come only after the brain's first change of state, and the clip of that change
// (the enemy waking up) would never play.
void EnemyAnimation::Awake() {
    _enemyAI = GetComponent<EnemyAI>();
    if (EnemyAI* brain = _enemyAI.get()) brain->stateMachine.onStateEnter += {this, &EnemyAnimation::OnStateEnter};
}

// Deploying, melee attacking, injured and deactivated have no clip of their own, so the clip from
// the state before plays on through them.
void EnemyAnimation::OnStateEnter(State, State newState) {
    Engine::Animation* animation = _targetAnimation.get();
    switch (newState) {
        case State::Idle: CrossFadeTo(animation, _idleAnimation); break;
        case State::Active: CrossFadeTo(animation, _activeAnimation); break;
        case State::Aiming: CrossFadeTo(animation, _aimAnimation); break;
        case State::Attacking: CrossFadeTo(animation, _attackAnimation); break;
        default: break;
    }
}

const Engine::TypeInfo& EnemyAnimation::Type() {
    using T = EnemyAnimation;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const auto info = Engine::TypeInfo::Define<T, Engine::Behaviour>("EnemyAnimation")
                                 .Field("_idleAnimation", &T::_idleAnimation)
                                 .Field("_activeAnimation", &T::_activeAnimation)
                                 .Field("_aimAnimation", &T::_aimAnimation)
                                 .Field("_attackAnimation", &T::_attackAnimation)
                                 .Field("_targetAnimation", &T::_targetAnimation);
    return info;
}

// ---- CrawlerAnimation ----

void CrawlerAnimation::Awake() {
    _enemyMovement = GetComponent<EnemyMovement>();
    _enemyAI = GetComponent<EnemyAI>();
}

// Hides the electric effect first of all, since its enabled flag later tells whether the jittering
// material is in use.
void CrawlerAnimation::Start() {
    if (EnemyAI* brain = _enemyAI.get()) brain->stateMachine.onStateEnter += {this, &CrawlerAnimation::OnStateEnter};
    if (Engine::Renderer* tazer = _tazerEffect.get()) tazer->enabled(false);
    Engine::Animation* animation = _animation.get();
    // The banks lie over the two base clips, so they can show while the crawler walks or charges,
    // and the attack lies over them all.
    SetLayer(animation, "bankleft", 1);
    SetLayer(animation, "bankright", 1);
    SetLayer(animation, "normalmode", 0);
    SetLayer(animation, "attackmode", 0);
    SetLayer(animation, "attack", 2);
}

// Handles the state being left before the one being entered, so the effect has its own material
// back before it might be given the jittering one again.
void CrawlerAnimation::OnStateEnter(State oldState, State newState) {
    Engine::Animation* animation = _animation.get();
    Engine::Renderer* tazer = _tazerEffect.get();
    if (oldState == State::MeleeAttacking) {
        // Blend changes the weight of this one clip and leaves the others running, unlike a
        // cross-fade, which fades out the rest of the layer.
        if (animation) animation->Blend("attack", 0, MeleeBlendTime);
        if (tazer) {
            tazer->enabled(false);
            AnimateTazer(*tazer, false, false);
        }
    }
    if (newState == State::MeleeAttacking) {
        if (animation) animation->Blend("attack", 1, MeleeBlendTime);
        if (tazer) {
            tazer->enabled(true);
            // The crawler may make the animation manager itself here; switching off makes do with
            // whatever manager exists.
            AnimateTazer(*tazer, true, true);
        }
    } else {
        CrossFadeTo(animation, "normalmode");
    }
}

// A crawler destroyed in mid-attack never leaves the state, so its share of the jittering material
// is given back here. An effect that is off has nothing to return.
void CrawlerAnimation::OnDestroy() {
    if (Engine::Renderer* tazer = _tazerEffect.get(); tazer && tazer->enabled()) AnimateTazer(*tazer, false, false);
}

void CrawlerAnimation::Update() {
    const float dt = Engine::Time::deltaTime();
    // While the game is paused neither blends nor speeds are touched.
    if (dt == 0) return;
    Engine::Animation* animation = _animation.get();
    EnemyMovement* mover = _enemyMovement.get();
    if (!mover) return;
    // The clips only show what the crawler does: without a clip player it still takes its walking and running
    // speeds below.
    const float turn = mover->inputTurn;
    // Between the two thresholds neither branch runs and the bank stays as it is, so a turn input
    // wavering around one value does not make the clip flicker.
    if (animation && std::fabs(turn) > BankOnTurn) {
        animation->Blend(turn > 0 ? "bankright" : "bankleft", 1, _bankBlendDuration);
    } else if (animation && std::fabs(turn) < BankOffTurn) {
        animation->Blend("bankright", 0, _bankBlendDuration);
        animation->Blend("bankleft", 0, _bankBlendDuration);
    }
    const EnemyAI* brain = _enemyAI.get();
    const Actor* target = brain ? brain->currentTarget.get() : nullptr;
    // Speeds are chosen only while hunting a target. In other states the mover keeps the speed it
    // was given last.
    if (!brain || brain->stateMachine.state() != State::Active || !target) return;
    const Vector3 d = target->transform()->position() - transform()->position();
    // The walking speed is set first in each frame, so a charge ends by itself as soon as the test
    // below fails.
    mover->moveSpeed(_moveSpeed);
    const char* clip = "normalmode";
    // The angle between where the crawler faces and where the target is, in degrees; 0 means
    // straight ahead, whichever side the target is on.
    const float angle = Engine::Angle(d, transform()->forward());
    if (Engine::Magnitude(d) < ChargeRange && angle < ChargeCone) {
        clip = "attackmode";
        // Well lined up it runs at full speed; in the outer part of the charge cone it takes the
        // middle of both speeds, so that 4 walking and 10 running give 7.
        mover->moveSpeed(angle < RunCone ? _runSpeed : (_runSpeed + _moveSpeed) / 2);
    }
    if (animation) animation->CrossFade(clip, _attackModeBlendDuration);
}

const Engine::TypeInfo& CrawlerAnimation::Type() {
    using T = CrawlerAnimation;
    static const auto info = Engine::TypeInfo::Define<T, Engine::Behaviour>("CrawlerAnimation")
                                 .Field("_modelRoot", &T::_modelRoot)
                                 .Field("_animation", &T::_animation)
                                 .Field("_attackModeBlendDuration", &T::_attackModeBlendDuration)
                                 .Field("_bankBlendDuration", &T::_bankBlendDuration)
                                 .Field("_tazerEffect", &T::_tazerEffect)
                                 .Field("_moveSpeed", &T::_moveSpeed)
                                 .Field("_runSpeed", &T::_runSpeed);
    return info;
}

// ---- HoverAnimation ----

void HoverAnimation::Awake() { _movement = GetComponent<EnemyMovement>(); }

// Tilts the model by how it moves, and saves the work when nobody sees it. Without a visibility
// renderer the tests are skipped and the model is tilted in every unpaused frame.
void HoverAnimation::Update() {
    const float dt = Engine::Time::deltaTime();
    Engine::Transform* model = _modelTransform.get();
    if (const Engine::Renderer* check = _visibilityCheck.get()) {
        const Engine::Renderer* low = _lowQualityVisiblityCheck.get();
        if (check->isVisible()) {
            _wasVisible = true;
        } else if (low && low->isVisible()) {
            if (model)
                model->localRotation(
                    Engine::Slerp(model->localRotation(), Engine::QuaternionIdentity, _tiltSpeed * dt));
            _wasVisible = true;
        } else {
            // The model is set level just once, in the frame it goes out of sight. The cleared
            // flag then also stops LateUpdate from leaning the parts and changing the height.
            if (_wasVisible && model) model->localRotation(Engine::QuaternionIdentity);
            _wasVisible = false;
            return;
        }
    }
    // Must come before the acceleration below, which divides by dt.
    if (dt == 0) return;
    const EnemyMovement* mover = _movement.get();
    if (!mover) return;
    // Taken into the enemy's own axes, so that z is forwards and x sideways whichever way it
    // faces.
    const Vector3 v = transform()->InverseTransformDirection(mover->velocity);
    // The change since the last tilted frame, per second: going from 2 to 3 in 0.02 seconds gives
    // 50. Because the axes turn with the enemy, a turn at constant speed also counts as
    // acceleration.
    const Vector3 a = (v - _lastVelocity) / dt;
    const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Forward speed pitches about x and sideways speed rolls about z, with the sign reversed so
    // that the model leans into its movement. The limit holds for each part alone: with 15
    // degrees, speed and acceleration together can pitch it by up to 30.
    const Quaternion velocityTilt = ClampedAxis(v.z * _velocityTiltAngle, _maxTilt, x) *
                                    ClampedAxis(-v.x * _velocityTiltAngle, _maxTilt, z);
    const Quaternion accelerationTilt = ClampedAxis(a.z * _accelerationTiltAngle, _maxTilt, x) *
                                        ClampedAxis(-a.x * _accelerationTiltAngle, _maxTilt, z);
    const Quaternion turnRoll = ClampedAxis(-mover->inputTurn * _turnTiltAngle, _maxTilt, z);
    // The yaw is the one part without a limit; it grows directly with the sideways input.
    const Quaternion yaw = Engine::AngleAxis(mover->inputMovement.x * _yawTiltAngle, y);
    const Quaternion goal = velocityTilt * accelerationTilt * turnRoll * yaw;
    // Covers a fraction of the remaining way in each frame, so the model moves quickly at first
    // and settles gently. At a tilt speed of 5 and 0.02 seconds that is a tenth.
    if (model) model->localRotation(Engine::Slerp(model->localRotation(), goal, _tiltSpeed * dt));
    // Stored even without a model, and in the same local axes that the next frame's difference
    // uses.
    _lastVelocity = v;
}

// Works from the movement input rather than the actual velocity, so the parts lean as soon as the
// enemy means to move, before it has gained speed.
void HoverAnimation::LateUpdate() {
    if (!_wasVisible) return;
    EnemyMovement* mover = _movement.get();
    if (!mover) return;
    const float dt = Engine::Time::deltaTime();
    const Vector3 input = mover->inputMovement;
    // The axis points along minus z, which gives sideways input the same reversed sign as the
    // body's roll in Update.
    const Quaternion lean = Engine::AngleAxis(_directionalTiltAngle * input.z, Vector3(1, 0, 0)) *
                            Engine::AngleAxis(_directionalTiltAngle * input.x, Vector3(0, 0, -1));
    for (const auto& part : _directionalTransforms)
        if (Engine::Transform* t = part.get())
            t->localRotation(Engine::Slerp(t->localRotation(), lean, _tiltSpeed * dt));
    // The length of the input has no sign, so movement in any direction sinks the enemy, and
    // standing still gives 0. With a drop of 0.5 and a limit of 0.3, a full input lowers it by
    // 0.3.
    mover->yOffset =
        -Engine::Clamp(_movementDrop * Engine::Magnitude(input), -_maxMovementDrop, _maxMovementDrop);
}

const Engine::TypeInfo& HoverAnimation::Type() {
    using T = HoverAnimation;
    static const auto info = Engine::TypeInfo::Define<T, Engine::Behaviour>("HoverAnimation")
                                 .Field("_modelTransform", &T::_modelTransform)
                                 .Field("_directionalTransforms", &T::_directionalTransforms)
                                 .Field("_visibilityCheck", &T::_visibilityCheck)
                                 .Field("_lowQualityVisiblityCheck", &T::_lowQualityVisiblityCheck)
                                 .Field("_velocityTiltAngle", &T::_velocityTiltAngle)
                                 .Field("_accelerationTiltAngle", &T::_accelerationTiltAngle)
                                 .Field("_yawTiltAngle", &T::_yawTiltAngle)
                                 .Field("_turnTiltAngle", &T::_turnTiltAngle)
                                 .Field("_tiltSpeed", &T::_tiltSpeed)
                                 .Field("_maxTilt", &T::_maxTilt)
                                 .Field("_directionalTiltAngle", &T::_directionalTiltAngle)
                                 .Field("_movementDrop", &T::_movementDrop)
                                 .Field("_maxMovementDrop", &T::_maxMovementDrop);
    return info;
}

// ---- TankAnimation ----

void TankAnimation::Awake() {
    _enemyMovement = GetComponent<EnemyMovement>();
    _enemyAI = GetComponent<EnemyAI>();
    _enemy = GetComponent<Enemy>();
}

// Hides the effects directly instead of through SetTazerEffectEnabled: no jittering material has
// been handed out yet, so there is none to take back.
void TankAnimation::Start() {
    for (const auto& tazer : _tazerEffects)
        if (Engine::Renderer* r = tazer.get()) r->enabled(false);
    if (EnemyAI* brain = _enemyAI.get()) brain->stateMachine.onStateEnter += {this, &TankAnimation::OnStateEnter};
    _tiltRotation = Engine::QuaternionIdentity;
}

// Renderers already in the wanted state are passed over, so a material is not added or removed
// twice when several callers ask for the same thing, such as a restart followed by destruction.
void TankAnimation::SetTazerEffectEnabled(bool enabled) {
    for (const auto& tazer : _tazerEffects)
        if (Engine::Renderer* r = tazer.get(); r && r->enabled() != enabled) {
            r->enabled(enabled);
            // The tank does not make the animation manager: with none around, its effect is shown
            // with its own material, unmoving.
            AnimateTazer(*r, enabled, false);
        }
}

// Ends the effects of the old state before starting those of the new. An aim broken off by a hit
// stops the charge particles, and resuming it plays both particles and sound from the start.
void TankAnimation::OnStateEnter(State oldState, State newState) {
    if (oldState == State::MeleeAttacking) {
        SetTazerEffectEnabled(false);
    } else if (oldState == State::Aiming) {
        if (Engine::ParticleSystem* particles = _chargeParticles.get()) particles->Stop();
    }
    if (newState == State::MeleeAttacking) {
        SetTazerEffectEnabled(true);
    } else if (newState == State::Aiming) {
        if (Engine::ParticleSystem* particles = _chargeParticles.get()) particles->Play();
        if (MultiAudioSource* source = GetComponent<MultiAudioSource>())
            source->PlayOneShot(_chargeShotSound.get(), 1);
    }
}

void TankAnimation::Update() {
    const float dt = Engine::Time::deltaTime();
    if (dt == 0) return;
    const EnemyMovement* mover = _enemyMovement.get();
    const float forwardInput = mover ? mover->inputMovement.z : 0;
    // Adds up the forward input over time, so the tracks hold their place when the tank stops and
    // run backwards when it reverses. It follows the input, not the distance covered.
    _trackPosition += dt * forwardInput * _trackMovementScale;
    if (Engine::Renderer* tracks = _tankTrackRenderer.get())
        if (Engine::Material* material = tracks->material())
            material->SetTextureOffset(Engine::Material::MainTexture, Engine::Vector2(0, _trackPosition));

    const EnemyAI* brain = _enemyAI.get();
    // Without a brain the tank counts as idle, which is why the branches below may use the brain
    // unchecked once the state is Aiming or Active.
    const State state = brain ? brain->stateMachine.state() : State::Idle;
    const float speed = state == State::Injured ? _injuryRecoverySpeed : _tiltRotationSpeed;
    // If neither branch below applies, the direction stays zero and the goal stays upright, so the
    // joint turns back to its rest pose.
    Vector3 d(0, 0, 0);
    float limit = 0;
    const Vector3 here = transform()->position();
    // While aiming, the joint turns towards the target, up to the rotation limit; while active,
    // towards the node ahead, up to the tilt limit.
    if (state == State::Aiming && brain->currentTarget) {
        d = brain->currentTarget->transform()->position() - here;
        limit = _maxRotationAngle;
    } else if (state == State::Active && brain->currentNode()) {
        d = brain->currentNode()->position - here;
        limit = _maxTiltAngle;
    }
    // Height is dropped, so the joint turns sideways but does not look up or down at its goal.
    d.y = 0;
    Quaternion goal = Engine::QuaternionIdentity;
    // Within 0.1 metres the direction is too short to mean anything, and a zero one could not be
    // normalized.
    if (Engine::SqrMagnitude(d) > 0.01f) {
        const Vector3 local = transform()->InverseTransformDirection(Engine::Normalize(d));
        // Measured from the tank's own forward direction, then cut to the limit: a target 70
        // degrees to the side with a limit of 40 turns the joint by 40.
        goal = Engine::RotateTowards(Engine::QuaternionIdentity, Engine::LookRotation(local, Vector3(0, 1, 0)), limit);
    }
    // The speed is in degrees per second: at 90 and 0.02 seconds the joint turns by at most 1.8
    // degrees in a frame. This same step also wears off the lean left by a hit.
    _tiltRotation = Engine::RotateTowards(_tiltRotation, goal, speed * dt);
}

// Applies the turn after the frame's updates, on top of whatever pose the clips gave the joint.
void TankAnimation::LateUpdate() {
    Engine::Transform* joint = _tiltJoint.get();
    if (!joint) return;
    // A joint the clips posed this frame no longer holds what was written last; one no clip poses still does.
    if (!_jointWrittenOnce || joint->localRotation() != _jointWritten) _jointPose = joint->localRotation();
    // Starts from the kept pose, not from the joint's present rotation. On a joint no clip poses,
    // a turn of 5 degrees would otherwise be added again each frame and reach 50 after ten.
    _jointWritten = _jointPose * _tiltRotation;
    _jointWrittenOnce = true;
    joint->localRotation(_jointWritten);
}

// Adds a lean along the push of the hit to the current turn; Update then brings it back, at the
// injury recovery speed while the tank is injured.
void TankAnimation::OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo) {
    if (!damageInfo) return;
    // Tips the up direction by the push, seen in the tank's own axes. A scaled push of 0.1
    // straight forwards gives (0, 1, 0.1), a lean of about 6 degrees; no push leaves it upright.
    const Vector3 u = Vector3(0, 1, 0) + HitLeanFactor * transform()->InverseTransformDirection(damageInfo->attackVector);
    const Vector3 f = Engine::Cross(Vector3(1, 0, 0), u);
    // A tipped up direction lying exactly along the x axis leaves no forward direction to build a
    // rotation from, so such a hit adds no lean.
    if (Engine::SqrMagnitude(f) == 0) return;
    const Quaternion hit = Engine::LookRotation(f, u);
    // The limit is on the whole turn, not on the new lean alone, so repeated hits cannot pile up
    // beyond it. An aiming turn larger than the tilt limit is cut down to it too.
    _tiltRotation = Engine::RotateTowards(Engine::QuaternionIdentity, _tiltRotation * hit, _maxTiltAngle);
}

// A restart may catch the tank in the middle of a melee attack, so the effect is ended here
// whatever the brain's state.
void TankAnimation::OnRestartLevel() { SetTazerEffectEnabled(false); }

// Hands back the shared jittering material of effects still on; those that are off are passed
// over.
void TankAnimation::OnDestroy() { SetTazerEffectEnabled(false); }

const Engine::TypeInfo& TankAnimation::Type() {
    using T = TankAnimation;
    // The two messages are registered by name because Behaviour, unlike the brain's base, gives
    // this class no restart method to override.
    static const auto info = Engine::TypeInfo::Define<T, Engine::Behaviour>("TankAnimation")
                                 .Field("_tankTrackRenderer", &T::_tankTrackRenderer)
                                 .Field("_trackMovementScale", &T::_trackMovementScale)
                                 .Field("_tazerEffects", &T::_tazerEffects)
                                 .Field("_chargeParticles", &T::_chargeParticles)
                                 .Field("_tiltJoint", &T::_tiltJoint)
                                 .Field("_maxTiltAngle", &T::_maxTiltAngle)
                                 .Field("_tiltRotationSpeed", &T::_tiltRotationSpeed)
                                 .Field("_maxRotationAngle", &T::_maxRotationAngle)
                                 .Field("_injuryRecoverySpeed", &T::_injuryRecoverySpeed)
                                 .Field("_chargeShotSound", &T::_chargeShotSound)
                                 .Message("OnDamageInflicted", &T::OnDamageInflicted)
                                 .Message("OnRestartLevel", &T::OnRestartLevel);
    return info;
}
