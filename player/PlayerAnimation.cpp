// The player's body animation: graph variables and requests each frame, footsteps and the eye roll, the weapon model
// swap, the scale easing, and the legs and spine turned after each update of the graph.
#include "player/PlayerAnimation.h"

#include <cmath>

#include "animation/AT_ControlVariables.h"
#include "animation/AnimationEventController.h"
#include "animation/AnimationTree.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Renderer.h"
#include "framework/GameTime.h"
#include "game/GameSession.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerMovement.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

namespace {

// Turns the player's movement, held weapon and damage messages into variables and requests for the
// animation graph, then bends the resulting pose. The first Update runs SetUp, which hooks
// OnAnimationUpdate onto the tree, so the legs and spine are turned over each pose the graph has
// written. _movingForwards, set in Update, decides in OnAnimationUpdate which way the legs face.
// _lastWeaponEquipped is the weapon the body shows: Update compares it with the held one and asks
// for the change clip, whose event calls UpdateWeaponModel to swap the model and record the new
// index.
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

// The weapon and flash lists may hold empty entries, so the null check here spares each loop its
// own.
void SetRendererEnabled(Engine::Renderer* renderer, bool enabled) {
    if (renderer) renderer->enabled(enabled);
}

}  // namespace

const Engine::TypeInfo& PlayerAnimation::Type() {
    using Self = PlayerAnimation;
    static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("PlayerAnimation")
                                 .Field("_modelTransform", &Self::_modelTransform)
                                 .Field("_rootTransform", &Self::_rootTransform)
                                 .Field("_spineTransform", &Self::_spineTransform)
                                 .Field("_animationTree", &Self::_animationTree)
                                 .Field("_characterAnimation", &Self::_characterAnimation)
                                 .Field("_characterRenderer", &Self::_characterRenderer)
                                 .Field("_eyePosition", &Self::_eyePosition)
                                 .Field("debugMovement", &Self::debugMovement)
                                 .Field("_animationMovementMultiplier", &Self::_animationMovementMultiplier)
                                 .Field("_spineRotationSpeed", &Self::_spineRotationSpeed)
                                 .Field("_enableDebugging", &Self::_enableDebugging)
                                 .Field("_weaponRenderers", &Self::_weaponRenderers)
                                 .Field("_weaponMuzzleFlashRenderers", &Self::_weaponMuzzleFlashRenderers)
                                 .Field("_footAudioSource", &Self::_footAudioSource)
                                 .Field("_footBank", &Self::_footBank)
                                 .Field("_distanceMovedForFootstep", &Self::_distanceMovedForFootstep)
                                 .Field("_eyeRootTransform", &Self::_eyeRootTransform)
                                 .Field("_walkWobbleSpeed", &Self::_walkWobbleSpeed)
                                 .Field("_walkWobbleAmount", &Self::_walkWobbleAmount)
                                 .Message("OnDamageInflicted", &Self::OnDamageInflicted)
                                 .Message("OnDowned", &Self::OnDowned)
                                 .Message("OnRevived", &Self::OnRevived)
                                 .Message("OnReloadAnimation", &Self::OnReloadAnimation)
                                 .Message("OnResurrection", &Self::UpdateWeaponModel);
    return info;
}

// Either reference may stay empty; the methods that use them check, and fall back to no weapon,
// zero velocity or not dead.
void PlayerAnimation::Awake() {
    _player = GetComponent<Player>();
    _playerMovement = GetComponent<PlayerMovement>();
}

// Runs on the first frame rather than when first enabled: a spawned player learns its record (local or not) only
// after it wakes.
void PlayerAnimation::SetUp() {
    _setUp = true;
    const GameSession* session = GameSession::instance();
    const Player* player = _player.get();
    const Actor* actor = GetComponent<Actor>();
    // True only with a session present, which is what lets the later test read numLocalPlayers
    // without checking the pointer again.
    const bool sharedScreenOrNetworked =
        session && (session->gameMode == GameSession::GameMode::Coop ||
                    session->gameMode == GameSession::GameMode::Multiplayer);
    // A player without a record counts as not local. In a co-op or multiplayer session such a
    // body, a bot or a network copy animates always; a lone local human's own body does not,
    // unless a second local player shares the screen.
    const bool localHuman = player && player->playerInfo && player->playerInfo->isLocal && !player->isBot() &&
                            !(actor && actor->isNetworkClone());
    if (sharedScreenOrNetworked && (session->numLocalPlayers > 1 || !localHuman)) {
        // Seen by other cameras or by nobody: animate whether or not the body is visible.
        _animatesAlways = true;
        if (AnimationTree* tree = _animationTree.get()) tree->_renderer = nullptr;
    }
    if (AnimationTree* tree = _animationTree.get()) {
        // The delegate holds a raw pointer to this component, so OnDestroy has to remove it with
        // the same object and method.
        tree->onAnimationUpdated.AddListener(Engine::Delegate<void()>(this, &PlayerAnimation::OnAnimationUpdate));
        // The graph's clip nodes took their clips when the body woke, before the tree took its event controller;
        // handing the clip player over again gives the weapon-change clip its "OnReloadAnimation" event.
        tree->bones();  // starts the tree, which takes its event controller
        if (Engine::Animation* clips = tree->Subject(); clips && tree->animEventController) tree->Subject(clips);
    }
    _movingForwards = true;
    // Records the held weapon before the rest of this same Update compares indexes, so spawning
    // with a weapon does not play the change clip.
    UpdateWeaponModel();
    for (const auto& flash : _weaponMuzzleFlashRenderers)
        SetRendererEnabled(flash.get(), false);
}

void PlayerAnimation::OnDestroy() {
    if (AnimationTree* tree = _animationTree.get())
        tree->onAnimationUpdated.RemoveListener(Engine::Delegate<void()>(this, &PlayerAnimation::OnAnimationUpdate));
}

// Gives -1 without a player or an inventory. No list slot has that index, so UpdateWeaponModel
// then hides every weapon model and MuzzleFlashRoutine ends at once.
int PlayerAnimation::HeldWeaponIndex() const {
    const Player* player = _player.get();
    if (!player) return -1;
    const PlayerInventory* inventory = player->inventory.get();
    return inventory ? inventory->GetWeaponIndex(player->currentWeapon.get()) : -1;
}

// A value set while the tree or its variables are missing is dropped, not kept for later. The
// speeds are written again each frame, but "currentWeapon" is written only on a swap and
// "deathDirection" only on a message.
void PlayerAnimation::SetVariable(std::string_view name, float value) const {
    if (const AnimationTree* tree = _animationTree.get())
        if (AT_ControlVariables* variables = tree->ControlVariables()) variables->SetValue(name, value);
}

// The requests the body's graph takes, resolved once.
namespace {
const AnimationRequest SwitchWeapon("SwitchWeapon");
const AnimationRequest WeaponFire("WeaponFire");
const AnimationRequest ToDowned("ToDowned");
const AnimationRequest Resurrect("Resurrect");
}  // namespace

void PlayerAnimation::SendRequest(AnimationRequest request) const {
    if (AnimationTree* tree = _animationTree.get()) tree->SendRequest(request);
}

// A missing player or health component counts as alive.
bool PlayerAnimation::IsDead() const {
    const Player* player = _player.get();
    const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
    return health && health->isDead;
}

// Reads the held weapon at the moment it runs, not when the change was requested, so two quick
// switches end on the latest weapon. With index 2 only the third renderer stays enabled; with -1
// none does.
void PlayerAnimation::UpdateWeaponModel() {
    _lastWeaponEquipped = HeldWeaponIndex();
    SetVariable("currentWeapon", static_cast<float>(_lastWeaponEquipped));
    for (std::size_t k = 0; k < _weaponRenderers.size(); ++k)
        SetRendererEnabled(_weaponRenderers[k].get(), static_cast<int>(k) == _lastWeaponEquipped);
}

// World velocity is brought into the player's own axes, so z is the speed along its facing and x
// the sideways speed.
Vector3 PlayerAnimation::LocalVelocity() const {
    if (_enableDebugging) return debugMovement;
    const PlayerMovement* movement = _playerMovement.get();
    return movement ? transform()->InverseTransformDirection(movement->velocity) : Vector3{0, 0, 0};
}

void PlayerAnimation::Update() {
    if (!_setUp) SetUp();
    const float deltaTime = GameTime::deltaTime();
    const Vector3 local = LocalVelocity();
    const float speed = Engine::Magnitude(local);
    // The sign is chosen by z alone but applied to the whole speed. A local velocity of (3, 0,
    // -0.1) is above the -0.2 limit and gives +3, so slight backward drift while strafing does not
    // flip the walk; (0, 0, -2) gives -2.
    _movingForwards = local.z >= BackwardsSpeed;
    const float signedSpeed = _movingForwards ? speed : -speed;

    if (!_animatesAlways) {
        // Zero counts as moving forwards.
        if ((signedSpeed < 0) != (_distanceMoved < 0)) _distanceMoved = 0;
        // Signed distance since the last footstep. At speed 5 and 0.02 s a frame it grows by 0.1,
        // so the default stride of 1 is reached after about ten frames; reversing direction starts
        // the stride again.
        _distanceMoved += signedSpeed * deltaTime;
        // Unlike the stride distance this is not reset on a footstep or a reversal, so the roll
        // has no jump and simply unwinds when walking backwards. With the default speed of 5 one
        // full roll takes 2π/5, about 1.26 units of travel.
        _stepPercentage += signedSpeed * deltaTime;
        if (Transform* eyeRoot = _eyeRootTransform.get())
            eyeRoot->localRotation(Engine::AngleAxis(
                std::sin(_stepPercentage * _walkWobbleSpeed) * _walkWobbleAmount, Engine::Vector3Forward));
        if (std::abs(_distanceMoved) >= _distanceMovedForFootstep) {
            // The excess over the stride is dropped, so a long frame plays one footstep at most.
            _distanceMoved = 0;
            PlayFootstepSound();
        }
    }
    SetVariable("forward", signedSpeed);
    // The direction lives in "forward" only: a signed speed of -2 with the default multiplier
    // gives "forward" -2 and "runSpeed" 1.
    SetVariable("runSpeed", std::abs(signedSpeed * _animationMovementMultiplier));

    // The indexes differ until UpdateWeaponModel runs, so the request is sent again on each frame
    // until the clip's event arrives or the body goes out of sight.
    if (HeldWeaponIndex() != _lastWeaponEquipped) {
        const Engine::Renderer* body = _characterRenderer.get();
        // Out of sight (or dead) the swap shows at once; otherwise the change clip swaps it on its event.
        if (!body || !body->isVisible() || IsDead()) UpdateWeaponModel();
        else SendRequest(SwitchWeapon);
    }

    // Eases by a fraction of the remaining gap: at 0.02 s a frame, a tenth of it. Easing stops
    // within 0.01 of the target without snapping to it. Only x is compared, which relies on the
    // scale being uniform.
    if (Transform* model = _modelTransform.get(); model && std::abs(model->localScale().x - _targetModelScale) > ScaleSettleDistance)
        model->localScale(Engine::Lerp(model->localScale(), Engine::Vector3One * _targetModelScale, deltaTime * ScaleRate));
}

void PlayerAnimation::OnAnimationUpdate() {
    const Player* player = _player.get();
    if (!player) return;
    const ActorHealth* health = player->actorHealth.get();
    // A dead, downed or reviving body keeps the graph's pose untouched, since turning the spine
    // toward the aim would bend those poses.
    if ((health && (health->isDead || health->isDowned)) || player->isReviving()) return;
    Transform* root = _rootTransform.get();
    Transform* spine = _spineTransform.get();
    if (!root || !spine) return;
    const Transform* self = transform();
    const Vector3 facing = Engine::Normalize(Flat(self->forward()));
    Vector3 travelled{0, 0, 0};
    if (_enableDebugging) travelled = Flat(self->TransformDirection(debugMovement));
    else if (const PlayerMovement* movement = _playerMovement.get()) travelled = Flat(movement->velocity);
    Vector3 travel = facing;
    // Below this speed the direction of travel is mostly noise and normalising it could divide by
    // zero, so the legs take the facing instead.
    if (Engine::Magnitude(travelled) > TravelSpeed) {
        travel = Engine::Normalize(travelled);
        // Walking backwards: the legs keep facing forwards and step back.
        if (!_movingForwards) travel = -travel;
    }
    const float deltaTime = GameTime::deltaTime();
    // Slerp eases the legs toward the travel, by a tenth of the angle at 0.02 s and the default
    // speed of 5.
    root->rotation(Engine::Slerp(root->rotation(), Engine::LookRotation(travel, Engine::Vector3Up),
                                 deltaTime * _spineRotationSpeed));
    // Cancels the legs' turn for the upper body: with the legs facing 90 degrees right of the aim,
    // this turns the spine 90 degrees left. It multiplies on the left, so it acts in world space,
    // and it has to follow the root's new rotation.
    spine->rotation(Engine::FromToRotation(root->forward(), facing) * spine->rotation());
    if (const Transform* eye = _eyePosition.get())
        spine->rotation(Engine::FromToRotation(self->forward(), eye->forward()) * spine->rotation());
}

void PlayerAnimation::PlayFootstepSound() {
    MultiAudioSource* source = _footAudioSource.get();
    const MultiSoundBank* bank = _footBank.get();
    if (source && bank) source->PlayOneShot(*bank);
}

// The flash takes the index of the model being shown, not of the weapon held, so during a weapon
// change it still matches the visible gun.
void PlayerAnimation::OnWeaponFire() {
    SendRequest(WeaponFire);
    StartCoroutine(MuzzleFlashRoutine(_lastWeaponEquipped), "MuzzleFlashRoutine");
}

Engine::Enumerator PlayerAnimation::MuzzleFlashRoutine(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _weaponMuzzleFlashRenderers.size()) co_return;
    // A copy of the reference, so the routine switches off the renderer it switched on even if the
    // list changes during the wait.
    const Engine::Ref<Engine::Renderer> flash = _weaponMuzzleFlashRenderers[static_cast<std::size_t>(index)];
    if (!flash) co_return;
    SetRendererEnabled(flash.get(), true);
    // With shots at 0 s and 0.1 s, the first routine ends the flash at 0.15 s, 0.05 s into the
    // second one.
    co_yield Engine::WaitForSeconds(MuzzleFlashSeconds);
    // Any earlier shot's routine switches it off too: a later flash may end early.
    SetRendererEnabled(flash.get(), false);
}

// A dead body keeps the direction of its last living hit. An attack vector pointing against the
// facing gives 1: facing (0, 0, 1) and vector (0, 0, -1) have a dot product of -1. A vector along
// the facing, or square to it, gives 0.
void PlayerAnimation::OnDamageInflicted(std::shared_ptr<DamageInfo> info) {
    if (!info || IsDead()) return;
    SetVariable("deathDirection", Engine::Dot(info->attackVector, transform()->forward()) < 0 ? 1.0f : 0.0f);
}

void PlayerAnimation::OnDowned() {
    SendRequest(ToDowned);
    // Replaces the value the last hit left, so going down uses direction 1 whichever way the hit
    // came.
    SetVariable("deathDirection", 1);
}

void PlayerAnimation::OnRevived() { SendRequest(Resurrect); }

// The clip's text argument is unused; recording the new index here is what stops Update from
// asking for the change again.
void PlayerAnimation::OnReloadAnimation(std::string) { UpdateWeaponModel(); }
