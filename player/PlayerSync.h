// PlayerSync: the player's sync record (health, controls, movement, weapon) carried by its network view, and the
// predicted ghost that a network copy runs ahead on the received velocity and chases.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "multiplayer/MultiplayerSerializable.h"

class Actor;
class ActorHealth;
class Player;
class PlayerControls;
class PlayerMovement;
struct ResurrectionInfo;

namespace Engine {
class CharacterController;
class Transform;
class TypeInfo;
}  // namespace Engine

class PlayerSync : public Engine::Behaviour, public MultiplayerSerializable {
public:
    // Health 32, movement input 96, trigger 1, position 96, velocity 96, (pitch, yaw, 0) 96, weapon index 32.
    static constexpr int RecordBits = 449;
    static constexpr const char* GhostNamePrefix = "Predicted position for ";

    // Writes the record from the owner's player, or reads one into a copy. A record that does not read whole
    // (short, or a value that is not finite) changes nothing.
    void OnSerializeMultiplayerView(MultiplayerBuffer& buffer) override;

    // The ghost's character controller; null on the owner's peer and until the copy is set up.
    Engine::CharacterController* ghost() const;
    const Engine::Vector3& lastSyncedPosition() const { return _lastSyncedPosition; }
    const Engine::Vector3& lastSyncedVelocity() const { return _lastSyncedVelocity; }
    const Engine::Vector3& lastSyncedRotation() const { return _lastSyncedRotation; }
    const Engine::Vector3& predictedVelocity() const { return _predictedVelocity; }

    // Tuning (set on the template). A copy farther than the delta from a received position is placed there.
    float _debugSimulatedPacketLoss = 0;  // development builds: share of records whose movement part is dropped
    float _networkInterpolationFactor = 5;
    float _maxInterpolatonDelta = 0.5f;

    // Messages: the player is set up (a copy makes its ghost); the player comes back at a spawn point.
    void OnPlayerInitialised();
    void OnResurrection(ResurrectionInfo info);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    bool IsNetworkClone() const;
    void ApplyMovement(const Engine::Vector3& position, const Engine::Vector3& velocity,
                       const Engine::Vector3& rotation);
    void ApplyWeapon(std::int32_t index);
    // A copy's physics step: the ghost runs on the last received velocity and input, the copy chases it.
    void StepCopy(float dt);
    Engine::Transform* lookPivot() const;

    Engine::Ref<ActorHealth> _actorHealth;
    Engine::Ref<PlayerControls> _playerControls;
    Engine::Ref<PlayerMovement> _playerMovement;
    Engine::Ref<Player> _player;
    // On the same template and asked every step: kept once found, looked up again only while there is none.
    mutable Engine::Ref<Actor> _actor;
    Engine::Ref<Engine::CharacterController> _characterController;

    Engine::Vector3 _lastSyncedPosition{0, 0, 0};
    Engine::Vector3 _lastSyncedVelocity{0, 0, 0};
    Engine::Vector3 _lastSyncedRotation{0, 0, 0};
    Engine::Vector3 _predictedVelocity{0, 0, 0};
    Engine::Ref<Engine::CharacterController> _predictedCharacterPosition;
};
