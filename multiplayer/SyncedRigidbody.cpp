// The rigid body's sync record: written from the body, read straight into it without smoothing.
#include "multiplayer/SyncedRigidbody.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerView.h"

void SyncedRigidbody::Awake() {
    // A prop placed with a view and a synced body: the view carries the body, unless the scene gave it another
    // serialisable component to observe.
    if (auto* view = GetComponent<MultiplayerView>();
        view && !dynamic_cast<MultiplayerSerializable*>(view->observed.get()))
        view->observed = this;
    _lastPosition = transform()->position();
    _lastEulerAngles = Engine::EulerAngles(transform()->rotation());
    if (auto* body = GetComponent<Engine::Rigidbody>()) {
        _lastVelocity = body->velocity();
        _lastAngularVelocity = body->angularVelocity();
    }
}

void SyncedRigidbody::OnSerializeMultiplayerView(MultiplayerBuffer& buffer) {
    auto* body = GetComponent<Engine::Rigidbody>();
    if (buffer.isWriting() && body) {
        _lastPosition = body->position();
        _lastEulerAngles = Engine::EulerAngles(body->rotation());
        _lastAngularVelocity = body->angularVelocity();
        _lastVelocity = body->velocity();
    }
    Engine::Vector3 position = _lastPosition, euler = _lastEulerAngles, velocity = _lastVelocity,
                    angular = _lastAngularVelocity;
    buffer.Serialize(position);
    buffer.Serialize(euler);
    buffer.Serialize(velocity);
    buffer.Serialize(angular);
    // A short record changes nothing.
    if (buffer.isWriting() || buffer.readFailed()) return;
    _lastPosition = position;
    _lastEulerAngles = euler;
    _lastVelocity = velocity;
    _lastAngularVelocity = angular;
    if (!body) return;
    body->position(position);
    body->velocity(velocity);
    body->rotation(Engine::Euler(euler));
    body->angularVelocity(angular);
}

const Engine::TypeInfo& SyncedRigidbody::Type() {
    static const auto info = Engine::TypeInfo::Define<SyncedRigidbody, Engine::Behaviour>("SyncedRigidbody");
    return info;
}
