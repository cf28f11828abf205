// The stepped component base: registration with the stepped update manager while enabled.
#include "framework/SteppedBehaviour.h"

#include <typeindex>

#include "engine/core/TypeInfo.h"
#include "framework/SteppedUpdateManager.h"

namespace Framework {

// Ties a component's stepped callback to its enabled state: OnEnable registers it, OnDisable
// withdraws it, and a new frequency does both in turn. Both directions go through the shared
// manager and do nothing when there is none. Register takes the spacing from the virtual getter.
const Engine::TypeInfo& SteppedBehaviour::Type() {
    static const auto info = Engine::TypeInfo::Define<SteppedBehaviour, Engine::Behaviour>("SteppedBehaviour")
                                 .Field("_defaultStepFrequency", &SteppedBehaviour::_defaultStepFrequency);
    return info;
}

void SteppedBehaviour::stepFrequency(float value) {
    _defaultStepFrequency = value;
    // While disabled the value is just stored; the next OnEnable registers with whatever
    // stepFrequency() then returns.
    if (!isActiveAndEnabled()) return;
    Unregister();
    Register();
}

void SteppedBehaviour::OnEnable() {
    Register();
}

void SteppedBehaviour::OnDisable() {
    Unregister();
}

void SteppedBehaviour::Register() {
    if (auto* manager = Stepped::SteppedUpdateManager::instance())
        manager->RegisterSteppedUpdate(std::type_index(typeid(*this)),
                                       Stepped::SteppedUpdateFunction(this, &SteppedBehaviour::SteppedUpdate),
                                       stepFrequency());
}

// Rebuilds the same run-time type and callback that Register passed, so that the two calls match.
void SteppedBehaviour::Unregister() {
    if (auto* manager = Stepped::SteppedUpdateManager::instance())
        manager->UnregisterSteppedUpdate(std::type_index(typeid(*this)),
                                         Stepped::SteppedUpdateFunction(this, &SteppedBehaviour::SteppedUpdate));
}

}  // namespace Framework
