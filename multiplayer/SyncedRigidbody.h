// SyncedRigidbody: the observed component that carries a rigid body's pose and velocities over its view.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"
#include "multiplayer/MultiplayerSerializable.h"

class SyncedRigidbody : public Engine::Behaviour, public MultiplayerSerializable {
public:
    // Position, Euler angles in degrees, velocity, angular velocity: 384 bits.
    void OnSerializeMultiplayerView(MultiplayerBuffer& buffer) override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    Engine::Vector3 _lastPosition{};
    Engine::Vector3 _lastVelocity{};
    Engine::Vector3 _lastAngularVelocity{};
    Engine::Vector3 _lastEulerAngles{};
};
