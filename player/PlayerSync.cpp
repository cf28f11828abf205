// The player's sync record and the ghost prediction of its network copies.
#include "player/PlayerSync.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "framework/DebugUtils.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerControls.h"
#include "player/PlayerInventory.h"
#include "player/PlayerMovement.h"
#include "player/PlayerWeapon.h"
#include "player/ResurrectionInfo.h"
#include "player/Weapon.h"

namespace {

using Engine::Vector3;

// The movement's tuning lives in its registered fields; the copy's step reads them there, as the template set them.
float MovementTuning(PlayerMovement& movement, std::string_view name, float fallback) {
    // The cast trusts the caller: the named field must be registered as a float. An unknown name
    // gives the fallback without any message, so the names passed in must match the strings in
    // PlayerMovement::Type.
    const Engine::FieldInfo* field = PlayerMovement::Type().FindField(name);
    return field ? *static_cast<const float*>(field->addressInObject(&movement)) : fallback;
}

bool IsSet(Engine::CollisionFlags flags, Engine::CollisionFlags flag) {
    return (flags & flag) != Engine::CollisionFlags::None;
}

}  // namespace

const Engine::TypeInfo& PlayerSync::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerSync, Engine::Behaviour>("PlayerSync")
                                 .Field("_debugSimulatedPacketLoss", &PlayerSync::_debugSimulatedPacketLoss)
                                 .Field("_networkInterpolationFactor", &PlayerSync::_networkInterpolationFactor)
                                 .Field("_maxInterpolatonDelta", &PlayerSync::_maxInterpolatonDelta)
                                 .Message("OnPlayerInitialised", &PlayerSync::OnPlayerInitialised)
                                 .Message("OnResurrection", &PlayerSync::OnResurrection);
    return info;
}

void PlayerSync::Awake() {
    _actorHealth = GetComponent<ActorHealth>();
    _playerControls = GetComponent<PlayerControls>();
    _playerMovement = GetComponent<PlayerMovement>();
    _player = GetComponent<Player>();
    // Starts the synced position at the player's own place, so it does not read as the origin
    // before the first record.
    _lastSyncedPosition = transform()->position();
    // The player's view carries this record unless its template names another serializable component.
    if (auto* view = GetComponent<MultiplayerView>(); view && !dynamic_cast<MultiplayerSerializable*>(view->observed.get()))
        view->observed = this;
}

void PlayerSync::OnDestroy() {
    // The ghost goes with its player.
    if (Engine::CharacterController* controller = _predictedCharacterPosition.get())
        Engine::Object::Destroy(controller->sceneObject());
    // ghost() returns null from here on, and the code that uses it checks for that.
    _predictedCharacterPosition = nullptr;
}

Engine::CharacterController* PlayerSync::ghost() const { return _predictedCharacterPosition.get(); }

bool PlayerSync::IsNetworkClone() const {
    const Actor* actor = _actor.get();
    if (!actor) actor = (_actor = GetComponent<Actor>()).get();
    return actor && actor->isNetworkClone();
}

// Null when there is no movement component or no pivot set on it; callers then leave the pitch
// out.
Engine::Transform* PlayerSync::lookPivot() const {
    const PlayerMovement* movement = _playerMovement.get();
    return movement ? movement->lookVector() : nullptr;
}

// One path serves both directions. When writing, the locals are filled from the player and then
// sent; when reading, the same Serialize calls overwrite them and the values are applied
// afterwards.
void PlayerSync::OnSerializeMultiplayerView(MultiplayerBuffer& buffer) {
    ActorHealth* health = _actorHealth.get();
    PlayerControls* controls = _playerControls.get();
    PlayerMovement* movement = _playerMovement.get();
    const Player* player = _player.get();

    float healthValue = health ? health->health : 0.0f;
    Vector3 input{0, 0, 0};
    bool trigger = false;
    std::int32_t weaponIndex = 0;
    if (buffer.isWriting()) {
        if (controls) {
            input = {controls->movement.x, controls->movement.y, 0};
            trigger = controls->isTriggerPulled;
        }
        // The writer keeps its own _lastSynced values too, so the accessors report what was last
        // sent on the owner and what was last received on a copy.
        _lastSyncedPosition = transform()->position();
        _lastSyncedVelocity = movement ? movement->velocity : Vector3{0, 0, 0};
        const Engine::Transform* pivot = lookPivot();
        // Pitch comes from the look pivot and yaw from the body, matching how OnLookDelta splits
        // the turn. The view's roll is left out.
        _lastSyncedRotation = {pivot ? pivot->localEulerAngles().x : 0.0f, transform()->eulerAngles().y, 0};
        const PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
        weaponIndex = inventory && player ? inventory->GetWeaponIndex(player->currentWeapon.get()) : 0;
    }
    Vector3 position = _lastSyncedPosition, velocity = _lastSyncedVelocity, rotation = _lastSyncedRotation;
    // The order and types of these seven calls are the wire format and add up to RecordBits: 32 +
    // 96 + 1 + 96 + 96 + 96 + 32 = 449. A change here needs the same change on both peers and in
    // that constant.
    buffer.Serialize(healthValue);
    buffer.Serialize(input);
    buffer.Serialize(trigger);
    buffer.Serialize(position);
    buffer.Serialize(velocity);
    buffer.Serialize(rotation);
    buffer.Serialize(weaponIndex);
    // The whole record is read before any of it is applied, so a short or poisoned one leaves the copy as it was.
    if (buffer.isWriting() || buffer.readFailed()) return;

    // The health is shown as received: no damage or death runs on a copy.
    if (health) health->health = healthValue;
    // The received input goes into the copy's own controls, where StepCopy picks it up as if it
    // had been pressed locally.
    if (controls) {
        controls->movement = {input.x, input.y};
        controls->isTriggerPulled = trigger;
    }
    ApplyMovement(position, velocity, rotation);
    ApplyWeapon(weaponIndex);
}

// The synced values are stored before the simulated loss is tested, so a dropped record still
// updates them, and StepCopy still follows its pitch. Only the ghost, the predicted velocity and
// the jump are skipped.
void PlayerSync::ApplyMovement(const Vector3& position, const Vector3& velocity, const Vector3& rotation) {
    _lastSyncedPosition = position;
    _lastSyncedVelocity = velocity;
    _lastSyncedRotation = rotation;
    if (Engine::Application::isDevelopmentBuild() && _debugSimulatedPacketLoss > 0 &&
        Engine::Random::value() < _debugSimulatedPacketLoss)
        return;
    // Restarts the prediction from the received state. StepCopy does not write this value back, so
    // it stays the base of each ghost step until another record or a resurrection replaces it.
    _predictedVelocity = velocity;
    // The ghost takes the yaw alone; the pitch is applied to the copy's look pivot in StepCopy.
    if (Engine::CharacterController* ghostController = ghost()) {
        ghostController->transform()->position(position);
        ghostController->transform()->rotation(Engine::Euler(0, rotation.y, 0));
    }
    // Measured from the copy, not from the ghost. With the default 0.5 a copy 0.7 away is placed
    // at once, while one 0.3 away is left for StepCopy to bring in.
    if (Engine::Distance(transform()->position(), position) > _maxInterpolatonDelta) {
        transform()->position(position);
        DebugUtils::LogDebug("Jump!");
    }
}

void PlayerSync::ApplyWeapon(std::int32_t index) {
    Player* player = _player.get();
    const PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
    if (!player || !inventory) return;
    const int current = inventory->GetWeaponIndex(player->currentWeapon.get());
    // The index comes with each record, so this keeps an unchanged weapon from being equipped
    // again each time.
    if (current == index) return;
    if (const Weapon* held = player->currentWeapon.get())
        DebugUtils::LogDebug("Current weapon index: ", current, " Network weapon index: ", index,
                        " current weapon: ", held->sceneObject()->name());
    // An index outside the inventory equips nothing. The holder equips a copy of the entry and keeps the player's
    // held weapon in step; a player without one holds the entry itself.
    Weapon* entry = inventory->GetWeaponFromIndex(index);
    if (PlayerWeapon* holder = GetComponent<PlayerWeapon>())
        holder->EquipWeapon(entry);
    else
        player->currentWeapon = entry;
}

void PlayerSync::OnPlayerInitialised() {
    // The owner needs no ghost, and a repeated message must not create a second one.
    if (!IsNetworkClone() || ghost()) return;
    const Engine::CharacterController* own = GetComponent<Engine::CharacterController>();
    Engine::SceneObject* object = Engine::SceneObject::Create(GhostNamePrefix + sceneObject()->name());
    const int layer = Engine::Layers::NameToLayer("NetworkPrediction");
    object->layer(layer);
    // The ghost runs through its own copy, the other ghosts and the bodies; the copy itself meets the world.
    Engine::Layers::IgnoreLayerCollision(layer, sceneObject()->layer());
    Engine::Layers::IgnoreLayerCollision(layer, layer);
    // The ghost is a sibling of the copy, not its child, or it would be carried along by the body
    // that chases it. The world position is set after the parent so that the parent's transform
    // cannot shift it.
    object->transform()->SetParent(transform()->parent(), false);
    object->transform()->position(transform()->position());
    auto* controller = object->AddComponent<Engine::CharacterController>();
    // The same shape and limits let the ghost take slopes, steps and gaps as the copy's own
    // controller would. Without one, the ghost keeps the controller's defaults.
    if (own) {
        controller->slopeLimit(own->slopeLimit());
        controller->stepOffset(own->stepOffset());
        controller->center(own->center());
        controller->radius(own->radius());
        controller->height(own->height());
    }
    _predictedCharacterPosition = controller;
}

// Moves the ghost along with the record. Left where the player died, it would draw the copy back
// there until another record arrived. The zero velocities stop it from running on with the old
// speed.
void PlayerSync::OnResurrection(ResurrectionInfo info) {
    _lastSyncedPosition = info.position;
    if (Engine::CharacterController* ghostController = ghost()) ghostController->transform()->position(info.position);
    _lastSyncedVelocity = {0, 0, 0};
    _predictedVelocity = {0, 0, 0};
}

void PlayerSync::FixedUpdate() {
    const float dt = Engine::Time::deltaTime();
    // StepCopy divides by dt, so a zero step is refused here. The owner's body is moved by
    // PlayerMovement alone.
    if (dt < std::numeric_limits<float>::min() || !IsNetworkClone()) return;
    StepCopy(dt);
}

// Works in a fixed order: pitch and wanted velocity, then the ghost's move, then the copy's move
// toward the ghost's new place. Moving the copy first would make it chase the previous step's
// position.
void PlayerSync::StepCopy(float dt) {
    PlayerMovement* movement = _playerMovement.get();
    if (!movement) return;
    const PlayerControls* controls = _playerControls.get();
    const Player* player = _player.get();
    const ActorHealth* health = _actorHealth.get();
    Engine::CharacterController* own = _characterController.get();
    if (!own) own = (_characterController = GetComponent<Engine::CharacterController>()).get();

    const float moveSpeed = movement->moveSpeed();
    // The fallbacks repeat the defaults in PlayerMovement.h and should change together with them.
    const float baseAcceleration = MovementTuning(*movement, "_acceleration", 10);
    const float decelerationMultiplier = MovementTuning(*movement, "_decelerationMultiplier", 1);
    const float airMovement = MovementTuning(*movement, "_airMovement", 0.5f);
    const float gravityMultiplier = MovementTuning(*movement, "_gravityMultiplier", 2);

    // W: the received input turned by the copy's own yaw; a: with the air and deceleration factors.
    Vector3 wanted{0, 0, 0};
    const bool canAct = !(health && (health->isDead || health->isDowned)) && !(player && player->isReviving());
    if (canAct) {
        if (Engine::Transform* pivot = lookPivot()) {
            // Covers half the remaining angle each step: from 0 toward 40 it gives 20, 30, 35.
            // LerpAngle takes the short way, so 350 toward 10 passes through 0 rather than 180.
            const float pitch = Engine::LerpAngle(pivot->localEulerAngles().x, _lastSyncedRotation.x, 0.5f);
            pivot->localEulerAngles({pitch, 0, 0});
        }
        if (controls) {
            Vector3 move{controls->movement.x, 0, controls->movement.y};
            if (!std::isfinite(move.x) || !std::isfinite(move.z)) move = {0, 0, 0};
            // This must stay the same as in PlayerMovement::FixedUpdate; otherwise the ghost runs
            // at another speed than the owner for the same input.
            if (const float length = std::sqrt(move.x * move.x + move.z * move.z); length > 1) move /= length;
            wanted = transform()->TransformDirection(move * moveSpeed);
        }
    }
    float acceleration = baseAcceleration;
    // The air and deceleration factors are chosen from the copy's own ground contact and velocity,
    // though the result drives the ghost.
    if (own && !own->isGrounded()) acceleration *= airMovement;
    if (Engine::SqrMagnitude(wanted) < Engine::SqrMagnitude(movement->velocity)) acceleration *= decelerationMultiplier;

    Engine::CharacterController* ghostController = ghost();
    if (!ghostController || !own) return;

    // The owner's formula, but starting from the received velocity instead of a measured one.
    const Vector3 ghostStep = _predictedVelocity + (wanted - _predictedVelocity) * Engine::Clamp01(acceleration * dt) +
                              Engine::Physics::gravity() * gravityMultiplier * dt;
    const Engine::CollisionFlags ghostFlags = ghostController->Move(ghostStep * dt);

    const Vector3 start = transform()->position();
    const float speedMultiplier = player ? player->speedMultiplier : 1.0f;
    // The factor divides the gap below, so zero or less is replaced by 1. A larger factor gives a
    // slower chase.
    const float factor = _networkInterpolationFactor > 0 ? _networkInterpolationFactor : 1.0f;
    Vector3 target = (ghostController->transform()->position() - start) / factor;
    // Caps the chase at a tenth above running speed: 10 * 1 * 1.1 = 11 with the defaults.
    target = Engine::ClampMagnitude(target, MovementTuning(*movement, "_moveSpeed", 10) * speedMultiplier * 1.1f);
    float chase = baseAcceleration;
    if (Engine::SqrMagnitude(target) < Engine::SqrMagnitude(movement->velocity)) chase *= decelerationMultiplier;
    // No gravity is added here: the copy goes down by following the ghost, whose step already
    // includes it.
    const Vector3 step = movement->velocity + (target - movement->velocity) * Engine::Clamp01(chase * dt);
    own->Move(step * dt);
    // Halves the remaining turn each step, so 40 degrees off becomes 20, then 10. The ghost's yaw
    // itself is set when a record is applied.
    transform()->rotation(Engine::Slerp(transform()->rotation(), ghostController->transform()->rotation(), 0.5f));

    // PlayerMovement::FixedUpdate returns before its own write on a copy, so the two steps do not
    // overwrite each other's result.
    movement->velocity = (transform()->position() - start) / dt;
    // The ghost's contact counts as well as the copy's, so a copy still settling toward a landed
    // ghost keeps no vertical speed.
    if (IsSet(ghostFlags, Engine::CollisionFlags::Below) || own->isGrounded()) movement->velocity.y = 0;
}
