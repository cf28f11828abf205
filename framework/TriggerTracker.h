// TriggerTracker: keeps the colliders inside its object's trigger volume, in order of entry, and tells one optional
// callback of each entry and one of each exit. A level restart empties the list.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

namespace Engine {
class Collider;
class TypeInfo;
}  // namespace Engine

class TriggerTracker : public Engine::Behaviour {
public:
    // Takes the collider that entered or left. Installing one replaces the one before.
    using TriggerEvent = Engine::Delegate<void(Engine::Collider*)>;

    TriggerEvent onTriggerEnter;  // called after a collider has entered
    TriggerEvent onTriggerExit;   // called after a collider has left

    // The colliders inside, in order of entry. One destroyed while inside is dropped here, whether or not its exit
    // was reported.
    const std::vector<Engine::Ref<Engine::Collider>>& touchingColliders();

    // Empties the list without calling either callback.
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

private:
    std::vector<Engine::Ref<Engine::Collider>> _touchingColliders;
};
