// The weapon holder's equipping, switching, trigger pass-through, first-person model animation, shot reactions and
// the weapon index of the player's sync record.
#include "player/PlayerWeapon.h"

#include <cmath>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "audio/MultiAudioSource.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerControls.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerMovement.h"
#include "player/Weapon.h"
#include "rendering/DissolveMaterialEffect.h"
#include "rendering/ScreenEffects.h"

using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

namespace {

// Puts the object and its descendants that sit on the default layer onto the layer; others keep theirs.
void MoveDefaultLayerTo(SceneObject* object, int layer) {
    // Layer 0 is the default layer. The walk below goes on even when this object keeps a layer of
    // its own, so a default-layer part under a specially layered parent is still moved.
    if (object->layer() == 0) object->layer(layer);
    for (Transform* child : object->transform()->children())
        MoveDefaultLayerTo(child->sceneObject(), layer);
}

// The model's clip player: the one it names, else the one on its object.
Engine::Animation* ModelClips(const WeaponModel* model) {
    // A null model gives null, so callers can pass the model reference's get() unchecked. They
    // test only the returned player, which is also null when the model has no Animation at all.
    if (!model) return nullptr;
    if (Engine::Animation* clips = model->weaponAnimation.get()) return clips;
    return model->GetComponent<Engine::Animation>();
}

}  // namespace

// The registration is built on the first call, and later calls return the same object. It covers
// the template's settings and chargeAnimationPlayed; state such as the held weapon and the switch
// target is not registered.
const Engine::TypeInfo& PlayerWeapon::Type() {
    using Self = PlayerWeapon;
    static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("PlayerWeapon")
                                 .Field("_shootPosition", &Self::_shootPosition)
                                 .Field("_weaponCamera", &Self::_weaponCamera)
                                 .Field("_weaponModelRoot", &Self::_weaponModelRoot)
                                 .Field("_weaponHolsterPosition", &Self::_weaponHolsterPosition)
                                 .Field("_weaponSwingAmplitude", &Self::_weaponSwingAmplitude)
                                 .Field("_weaponSwingFrequency", &Self::_weaponSwingFrequency)
                                 .Field("_sidewaysMovementOffset", &Self::_sidewaysMovementOffset)
                                 .Field("_weaponHolsterSound", &Self::_weaponHolsterSound)
                                 .Field("externalMuzzlePosition", &Self::externalMuzzlePosition)
                                 .Field("_startingWeapon", &Self::_startingWeapon)
                                 .Field("_instakillWeapon", &Self::_instakillWeapon)
                                 .Field("chargeAnimationPlayed", &Self::chargeAnimationPlayed)
                                 .Message("OnRevived", &Self::OnRevived)
                                 .Message("OnObjectSpawned", &Self::OnObjectSpawned)
                                 .Message("OnResurrection", &Self::OnResurrection);
    return info;
}

// Index 1 gives "Player2Weapon". An index outside 0 to MaxLocalPlayers - 1 gives -1, which
// SetUpFirstPersonView must catch before it uses the layer as a shift count.
int PlayerWeapon::WeaponLayer(int localPlayerIndex) {
    if (localPlayerIndex < 0 || localPlayerIndex >= CameraController::MaxLocalPlayers) return -1;
    return Engine::Layers::NameToLayer("Player" + std::to_string(localPlayerIndex + 1) + "Weapon");
}

// The component references are filled first because EquipStartingWeapon at the end already needs
// the inventory and the player.
void PlayerWeapon::Awake() {
    SceneObject* self = sceneObject();
    _player = self->GetComponent<Player>();
    _controls = self->GetComponent<PlayerControls>();
    _playerInventory = self->GetComponent<PlayerInventory>();
    _playerMovement = self->GetComponent<PlayerMovement>();
    // The rest position is taken before any animation moves the root. AnimateWeapon eases back to
    // it, so reading it later would store a swayed or holstered position as the rest pose.
    if (Transform* root = _weaponModelRoot.get()) _weaponModelRootPosition = root->localPosition();
    // The weapon camera stays off until SetUpFirstPersonView turns it on, which happens only for a
    // local player.
    if (Engine::Camera* camera = _weaponCamera.get()) camera->sceneObject()->SetActive(false);
    // Replacing the reference once here is enough: spawns and resurrections go through
    // EquipStartingWeapon, which reads the same field.
    if (GameSession::isInstakill() && _instakillWeapon) _startingWeapon = _instakillWeapon;
    // A fresh player holds its starting weapon at once, so it is armed before anyone spawns it; the spawn equips it
    // again with its owner known.
    if (!_currentWeapon) EquipStartingWeapon();
}

// Changes of the held weapon in this class go through here, so that the player's own currentWeapon
// never lags behind. Assigning _currentWeapon directly would leave the player with the old weapon.
void PlayerWeapon::currentWeapon(Weapon* weapon) {
    _currentWeapon = weapon;
    if (Player* player = _player.get()) player->currentWeapon = weapon;
}

Weapon* PlayerWeapon::currentWeapon() const { return _currentWeapon.get(); }
Weapon* PlayerWeapon::switchingToWeapon() const { return _switchingToWeapon.get(); }
WeaponModel* PlayerWeapon::currentWeaponModel() const { return _currentWeaponModel.get(); }
Engine::Camera* PlayerWeapon::weaponCamera() const { return _weaponCamera.get(); }

void PlayerWeapon::DissolveWeaponIn() {
    if (WeaponModel* model = currentWeaponModel())
        if (DissolveEffect* dissolve = model->GetComponent<DissolveEffect>()) dissolve->DissolveIn();
}

Weapon* PlayerWeapon::selectedWeapon() const {
    if (Weapon* next = _switchingToWeapon.get()) return next;
    return _currentWeapon.get();
}

Actor* PlayerWeapon::OwnerActor() const { return sceneObject()->GetComponent<Actor>(); }

// A holder without an Actor counts as not being a clone, so it plays sounds and may get a
// first-person view.
bool PlayerWeapon::IsNetworkClone() const {
    const Actor* actor = OwnerActor();
    return actor && actor->isNetworkClone();
}

bool PlayerWeapon::IsMultiplayerMatch() const {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Multiplayer;
}

void PlayerWeapon::PlayOnPlayer(Engine::AudioClip* clip) const {
    if (!clip) return;
    if (MultiAudioSource* source = sceneObject()->GetComponent<MultiAudioSource>()) source->PlayOneShot(clip, 1);
}

// This only records the target and quiets the held weapon; Update then runs the holster movement
// and equips on arrival. A second call during the movement replaces the target, and the root
// carries on from where it is.
void PlayerWeapon::SwitchToWeapon(Weapon* newWeapon) {
    if (!newWeapon) return;
    const PlayerInventory* inventory = _playerInventory.get();
    Weapon* held = _currentWeapon.get();
    // The held weapon is an instantiated copy, so its pointer differs from the template's even for
    // the same weapon. The object name is what they share.
    if (held && held->sceneObject()->name() == newWeapon->sceneObject()->name()) return;
    if (!inventory || inventory->GetAmmoCount(newWeapon) <= 0) return;
    if (held) {
        // Update does not write the trigger while a switch is running. Without this release, a
        // weapon holstered with the trigger down would keep it down until it is destroyed.
        held->isTriggerPulled = false;
        if (!IsNetworkClone()) PlayOnPlayer(_weaponHolsterSound.get());
    }
    _switchingToWeapon = newWeapon;
}

// Tears down the old weapon and model, instantiates the new weapon under the shoot position, hooks
// up its shot callback and, for a local player, builds the first-person view. The argument serves
// as a template and is not itself held.
void PlayerWeapon::EquipWeapon(Weapon* newWeapon) {
    if (Weapon* held = _currentWeapon.get()) {
        // Unhooked before the destruction, so the outgoing weapon can no longer report shots to
        // this holder.
        held->onWeaponFire = nullptr;
        Engine::Object::Destroy(held->sceneObject());
    }
    if (WeaponModel* model = _currentWeaponModel.get()) Engine::Object::Destroy(model->sceneObject());
    // Both references are cleared before anything new is built. The early returns below then leave
    // the holder empty-handed instead of pointing at destroyed objects.
    _currentWeaponModel = nullptr;
    currentWeapon(nullptr);
    if (!newWeapon) {
        // Equipping nothing also cancels a pending switch; otherwise Update would go on and draw
        // its target.
        _switchingToWeapon = nullptr;
        return;
    }

    SceneObject* copy = Engine::Instantiate(newWeapon->sceneObject(), _shootPosition.get(), false);
    if (!copy) return;
    // The inventory matches weapons by name, so the copy carries the template's.
    copy->name(newWeapon->sceneObject()->name());
    // With a zero local pose the weapon coincides with _shootPosition, its parent, and so takes
    // over that transform's place and aim.
    copy->transform()->localPosition(Vector3{0, 0, 0});
    copy->transform()->localRotation(Engine::QuaternionIdentity);
    Weapon* weapon = copy->GetComponent<Weapon>();
    if (!weapon) {
        Engine::Debug::LogError("The weapon " + copy->name() + " has no Weapon component");
        Engine::Object::Destroy(copy);
        return;
    }
    currentWeapon(weapon);
    // The copy starts with its trigger released, whatever state the template was in; Update sets
    // it from the controls once the holder is in the holding state.
    weapon->isTriggerPulled = false;
    const bool clone = IsNetworkClone();
    weapon->Init(OwnerActor(), clone);
    // The callback captures a Ref and tests it at every shot, instead of relying on a raw this
    // pointer.
    const Engine::Ref<PlayerWeapon> self(this);
    weapon->onWeaponFire = [self] {
        if (PlayerWeapon* holder = self.get()) holder->OnWeaponFire();
    };

    const Player* player = _player.get();
    // Only a player at this machine's controls sees its weapon in first person: a bot's record is not local, and its
    // weapon camera would draw the bot's weapon over the screen of the player whose index it shares.
    if (!clone && player && player->playerInfo && player->playerInfo->isLocal)
        SetUpFirstPersonView(*weapon, player->playerInfo->localPlayerIndex);

    // Outside a match the fresh weapon is drawn once from the holster pose; in a match a direct equip ends here.
    _switchingToWeapon = IsMultiplayerMatch() ? nullptr : newWeapon;
}

// Gives the model a layer of its own per local player. Either the weapon camera draws that layer
// alone, or, when there is none, the player's camera gets the layer added to what it draws.
void PlayerWeapon::SetUpFirstPersonView(Weapon& weapon, int localPlayerIndex) {
    const int layer = WeaponLayer(localPlayerIndex);
    if (layer < 0) return;
    // Layer 9, for instance, gives the bit 512. The check above keeps -1 out, for which the shift
    // would be undefined.
    const std::uint32_t layerBit = 1u << static_cast<unsigned>(layer);
    Engine::Camera* playerCamera = nullptr;
    if (const CameraController* cameras = CameraController::instance()) playerCamera = cameras->GetPlayerCamera(localPlayerIndex);
    if (Engine::Camera* camera = _weaponCamera.get()) {
        // The mask is narrowed, not assigned: a camera set to draw several weapon layers keeps
        // only this player's, and equipping again with the same index changes nothing. The layer
        // must already be in the template's mask, or the result is 0 and nothing is drawn.
        camera->cullingMask &= layerBit;
        camera->useOcclusionCulling = false;
        CameraController::ApplyCameraSplitScreen(camera, localPlayerIndex);
        camera->sceneObject()->SetActive(true);
        if (playerCamera) {
            // The deeper camera draws over the other: the player's stops clearing when it comes after the weapon's.
            if (playerCamera->depth > camera->depth) playerCamera->clearFlags = Engine::CameraClearFlags::Nothing;
            // The player's effect chain draws the weapon from now on, so the weapon takes its colour balance too.
            if (ScreenEffects* effects = playerCamera->sceneObject()->GetComponent<ScreenEffects>())
                effects->AddCamera(camera);
            // Both cameras get the same field of view, so the weapon and the world behind it share
            // one perspective.
            camera->fieldOfView = playerCamera->fieldOfView;
        }
    } else if (playerCamera) {
        // Without a weapon camera nothing else here would draw the weapon layer, so the player's
        // camera takes it on. The OR keeps the layers it draws already.
        playerCamera->cullingMask |= layerBit;
    }

    // A weapon without a model template leaves _currentWeaponModel null, as EquipWeapon set it;
    // the animation code checks for that.
    if (const SceneObject* modelTemplate = weapon.weaponModelTemplate.get()) {
        Transform* root = _weaponModelRoot.get();
        // As a child of the root, the model follows the sway and the holster movement, which move
        // only the root.
        SceneObject* model = root ? Engine::Instantiate(modelTemplate, root->position(), root->rotation(), root)
                                  : Engine::Instantiate(modelTemplate);
        if (model) {
            MoveDefaultLayerTo(model, layer);
            WeaponModel* weaponModel = model->GetComponent<WeaponModel>();
            _currentWeaponModel = weaponModel;
            weapon.weaponModel = weaponModel;
            // This clip does more than show the draw: Update holds the trigger back for as long as
            // "pickup" plays.
            if (Engine::Animation* clips = ModelClips(weaponModel)) clips->Play("pickup");
            if (weaponModel) {
                if (Engine::Animation* charge = weaponModel->chargeEffectAnimation.get()) {
                    // The effect's object is activated before its clip is started, in case the
                    // template has it switched off.
                    charge->sceneObject()->SetActive(true);
                    charge->Play("Idle");
                }
            }
        }
    }
}

// Used by Awake, by a spawn and by a resurrection. Each call refills the ammunition and replaces
// the held copy; without a starting weapon nothing changes.
void PlayerWeapon::EquipStartingWeapon() {
    Weapon* starting = _startingWeapon.get();
    if (!starting) return;
    if (PlayerInventory* inventory = _playerInventory.get()) {
        inventory->UnlockWeapon(starting);
        inventory->SetAmmoCount(starting, starting->adjustedMaxAmmo());
    }
    // Equips directly, because SwitchToWeapon would refuse a weapon whose name matches the held
    // one, as happens on the spawn that follows Awake.
    EquipWeapon(starting);
}

// The passed info is not read: EquipWeapon takes the local flag and the index from the player's
// own playerInfo.
void PlayerWeapon::OnObjectSpawned(std::shared_ptr<PlayerInfo>) { EquipStartingWeapon(); }

void PlayerWeapon::OnResurrection() {
    // The reset must come before the equipping, which unlocks and fills the starting weapon; the
    // other way round it would undo both.
    if (PlayerInventory* inventory = _playerInventory.get()) inventory->Reset();
    EquipStartingWeapon();
}

void PlayerWeapon::OnRevived() { SetModelVisible(false); }

void PlayerWeapon::SetModelVisible(bool visible) {
    // SetActive is called only on a change, so Update can ask for the same state every frame.
    if (WeaponModel* model = _currentWeaponModel.get())
        if (model->sceneObject()->activeSelf() != visible) model->sceneObject()->SetActive(visible);
}

// Runs one of two states per frame. Holding needs a weapon and no pending switch; a pending switch
// runs with or without a held weapon, so an empty-handed player can draw too. With neither,
// nothing happens.
void PlayerWeapon::Update() {
    const float deltaTime = GameTime::deltaTime();
    Weapon* weapon = _currentWeapon.get();
    if (weapon && !_switchingToWeapon) {
        const Player* player = _player.get();
        const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
        if (health && health->isDead) {
            // The trigger is written here as well, since otherwise a player who dies while
            // shooting would leave it pulled.
            weapon->isTriggerPulled = false;
            SetModelVisible(false);
        } else {
            const PlayerControls* controls = _controls.get();
            bool trigger = controls && controls->isTriggerPulled;
            // No shot while the model is still being brought up.
            if (const Engine::Animation* clips = ModelClips(_currentWeaponModel.get()); clips && clips->IsPlaying("pickup"))
                trigger = false;
            weapon->isTriggerPulled = trigger;
            // Unlike death, being downed or reviving someone affects only the model's visibility
            // here.
            const bool hidden = (health && health->isDowned) || (player && player->isReviving());
            SetModelVisible(!hidden);
        }
        // Also runs for a dead player, so the root keeps easing to its rest pose behind the hidden
        // model.
        AnimateWeapon(deltaTime);
    } else if (_switchingToWeapon) {
        AnimateSwitchingToWeapon(deltaTime);
    }
}

// Works out a target position for the model root from the movement, picks the clips for the idle,
// recoil and charge states, and last eases the root toward the target. The root is moved, not the
// model, so the clips and the sway add up.
void PlayerWeapon::AnimateWeapon(float deltaTime) {
    Vector3 target = _weaponModelRootPosition;
    const PlayerControls* controls = _controls.get();
    // Read from the controls, not from the weapon: during "pickup" the weapon's trigger is held
    // back, yet a pulled trigger already stops the sway.
    const bool trigger = controls && controls->isTriggerPulled;
    Vector3 localVelocity{0, 0, 0};
    // The velocity is turned into the player's own axes, so that x and z can be compared with the
    // sideways and forward input.
    if (const PlayerMovement* movement = _playerMovement.get())
        localVelocity = transform()->InverseTransformDirection(movement->velocity);
    bool swinging = false;
    if (!trigger && controls) {
        const Engine::Vector2 input = controls->movement;
        // Swinging needs real movement and input in the same direction. A local z of 3 with input
        // y of 1 swings; with input y of -1, as when the player is carried against the input, it
        // does not.
        if (std::abs(localVelocity.z) > 0.1f && std::abs(input.y) > 0.25f &&
            Engine::Sign(localVelocity.z) == Engine::Sign(input.y))
            swinging = true;
        if (std::abs(localVelocity.x) > 0.1f && std::abs(input.x) > 0.25f &&
            Engine::Sign(localVelocity.x) == Engine::Sign(input.x)) {
            // The model shifts against the sideways movement: with the default offset of 0.1,
            // moving along positive x puts the target 0.1 toward negative x.
            target.x -= Engine::Sign(localVelocity.x) * _sidewaysMovementOffset;
            swinging = true;
        }
    }
    WeaponModel* model = _currentWeaponModel.get();
    Weapon* weapon = _currentWeapon.get();
    Engine::Animation* clips = ModelClips(model);
    Engine::Animation* charge = model ? model->chargeEffectAnimation.get() : nullptr;
    const Engine::Camera* camera = _weaponCamera.get();
    if (model && camera && camera->sceneObject()->activeInHierarchy() && !trigger && weapon && weapon->isReady()) {
        if (clips) {
            const bool hasEnd = clips->GetState("ShootEnd") != nullptr;
            // OnWeaponFire sets the flag and it is used up here once, after the trigger is
            // released and the weapon is ready. It is cleared even when the model has no
            // "ShootEnd" clip.
            if (_shouldPlayRecoil) {
                _shouldPlayRecoil = false;
                if (hasEnd) clips->CrossFade("ShootEnd", 0.01f);
            }
            // Idle is queued: it starts once nothing else of the model plays.
            if (clips->GetState("Idle") && !clips->IsPlaying("Idle") && !(hasEnd && clips->IsPlaying("ShootEnd")) &&
                !clips->isPlaying())
                clips->CrossFade("Idle", 0.1f);
        }
        if (charge) charge->CrossFade("Idle");
    }
    if (swinging) {
        // The phase grows with distance covered, not with time: a speed of 4 over 0.02 seconds
        // adds 0.08. Faster walking therefore swings faster, and a stop freezes the phase, so the
        // next step goes on without a jump.
        _walkAnimationTime += deltaTime * Engine::Magnitude(localVelocity);
        const float c = std::cos(_walkAnimationTime * _weaponSwingFrequency);
        // With the default amplitude of 0.1, a cosine of 1 gives the offset (0.1, -0.1), 0 gives
        // (0, 0) and -1 gives (-0.1, -0.1). The weapon thus dips once on each side per cycle and
        // is highest in the middle.
        target += _weaponSwingAmplitude * Vector3{c, -std::abs(c), 0};
    }
    if (model && weapon) {
        // Full charge is tested first, so it takes precedence over a weapon that also still
        // reports charging.
        if (weapon->isCharged) {
            if (clips) clips->CrossFade("IdleCharge");
            if (charge) charge->CrossFade("IdleCharge");
        } else if (weapon->isCharging && !chargeAnimationPlayed) {
            // Remembers that the build-up has begun. Without it the clip would be requested anew
            // on every frame of the charge.
            chargeAnimationPlayed = true;
            if (clips) clips->CrossFade("ShootBuildUp");
            if (charge) charge->CrossFade("ShootBuildUp");
        } else if (!weapon->isCharging) {
            // Reached once the weapon is neither charged nor charging; it re-arms the build-up for
            // the next charge.
            chargeAnimationPlayed = false;
            if (charge) charge->CrossFade("Idle");
        }
    }
    if (Transform* root = _weaponModelRoot.get()) {
        // The share of the remaining way covered in this frame. At 0.02 seconds it is 0.2, so a
        // gap of 0.1 shrinks to 0.08 and then 0.064: quick at first, then soft.
        const float t = FollowRate * deltaTime;
        root->localPosition(Engine::Lerp(root->localPosition(), target, t));
        // Easing to the identity rotation also takes out the holster pose's tilt after a switch.
        root->localRotation(Engine::Slerp(root->localRotation(), Engine::QuaternionIdentity, t));
    }
}

void PlayerWeapon::AnimateSwitchingToWeapon(float deltaTime) {
    // A recoil still pending belongs to the weapon being put away and must not play on the next
    // one's model.
    _shouldPlayRecoil = false;
    Transform* root = _weaponModelRoot.get();
    const Transform* holster = _weaponHolsterPosition.get();
    // Without a root or a holster pose there is no movement to wait for, and the weapon is
    // equipped at once.
    if (root && holster) {
        const float t = FollowRate * deltaTime;
        root->localPosition(Engine::Lerp(root->localPosition(), holster->localPosition(), t));
        root->localRotation(Engine::Slerp(root->localRotation(), holster->localRotation(), t));
        // Each frame covers only a share of the gap, so arrival is judged by a small distance
        // instead of equality. At 0.2 per frame, a start 0.3 away falls below 0.01 on the 16th
        // frame.
        if (Engine::Distance(root->localPosition(), holster->localPosition()) >= HolsterArrivalDistance) return;
    }
    Weapon* next = _switchingToWeapon.get();
    if (!IsNetworkClone() && next) PlayOnPlayer(next->weaponDrawSound.get());
    // Outside a match EquipWeapon sets _switchingToWeapon to this weapon again, so the reset below
    // has to follow the call; otherwise the next frame would equip it once more.
    EquipWeapon(next);
    // The draw itself is the return to rest under the held animation.
    _switchingToWeapon = nullptr;
}

void PlayerWeapon::OnWeaponFire() {
    Weapon* weapon = _currentWeapon.get();
    if (!weapon) return;
    // An insta-kill shot goes straight to "ShootEnd", which is why the recoil flag at the end of
    // this method is not set in such a match.
    if (Engine::Animation* clips = ModelClips(_currentWeaponModel.get()))
        clips->CrossFade(GameSession::isInstakill() ? "ShootEnd" : "Shoot");
    float intensity = weapon->cameraShakeIntensity;
    if (weapon->triggerType() == Weapon::TriggerType::Charge) {
        DebugUtils::LogDebug("Charge: " + std::to_string(weapon->normalizedChargeAmount()));
        // A charged shot shakes in proportion to its charge: an intensity of 0.4 at half charge
        // becomes 0.2.
        intensity *= weapon->normalizedChargeAmount();
    }
    if (Player* player = _player.get()) player->ShakeScreen(intensity, weapon->cameraShakeLength);
    // After the last round the holder moves on to the inventory's best weapon. A weapon that
    // recharges is kept, and a network clone does not choose for itself. SwitchToWeapon ignores a
    // null result.
    if (!IsNetworkClone() && weapon->GetAmmoCount() <= 0 && !weapon->hasRechargeableAmmo)
        if (const PlayerInventory* inventory = _playerInventory.get()) SwitchToWeapon(inventory->GetBestWeapon());
    if (PlayerAnimation* body = GetComponent<PlayerAnimation>()) body->OnWeaponFire();
    if (!GameSession::isInstakill()) _shouldPlayRecoil = true;
}

// One method serves both directions: a writing stream sends the index, a reading one overwrites
// the local value with the sender's.
void PlayerWeapon::SerializeMultiplayerView(MultiplayerBuffer& stream) {
    const PlayerInventory* inventory = _playerInventory.get();
    const Weapon* held = _currentWeapon.get();
    const std::int32_t index = inventory && held ? inventory->GetWeaponIndex(held) : 0;
    // Starts as the holder's own index, which is what a writer sends and what a reader compares
    // the received value with.
    std::int32_t value = index;
    stream.Serialize(value);
    // Writers are done here, and a failed read is dropped. An equal index must not go further, or
    // each record would destroy and rebuild the held weapon.
    if (!stream.isReading() || stream.readFailed() || value == index) return;
    if (held)
        DebugUtils::LogDebug("Current weapon index: " + std::to_string(index) + " Network weapon index: " +
                        std::to_string(value) + " current weapon: " + held->sceneObject()->name());
    // Equips directly, without the holster movement and without SwitchToWeapon's ammunition check,
    // so the holder follows the sender's choice at once. Without an inventory it ends up
    // empty-handed.
    EquipWeapon(inventory ? inventory->GetWeaponFromIndex(value) : nullptr);
}
