// Components and behaviours: what they forward to their object, and the enabled flag.
#include "engine/core/Component.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace Engine {

const TypeInfo* Component::LookUpTypeInfo() const {
    _typeInfo = TypeInfo::Of(*this);
    _typeVersion = Detail::typeRegistryVersion;
    return _typeInfo;
}

Transform* Component::transform() const { return _sceneObject->transform(); }
const std::string& Component::tag() const { return _sceneObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return _sceneObject->CompareTag(tag); }

void Component::SendMessage(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->SendMessage(name, argument, options);
}

void Component::BroadcastMessage(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->BroadcastMessage(name, argument, options);
}

void Component::SendMessageUpwards(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->SendMessageUpwards(name, argument, options);
}

Coroutine Behaviour::StartCoroutine(Enumerator routine, std::string name) {
    if (!routine) return {};
    World* world = World::current();
    FAIL_IF_V(!world, {}, "StartCoroutine called with no engine running");
    if (!sceneObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the object '" + sceneObject()->name() +
                        "' is inactive");
        return {};
    }
    if (isDestroyed() || sceneObject()->isDestroyed()) {
        Debug::LogWarning("Coroutine not started: '" + sceneObject()->name() + "' is being destroyed");
        return {};
    }
    return world->scheduler().Start(this, std::move(routine), std::move(name));
}

void Behaviour::StopCoroutine(const Coroutine& routine) {
    if (!routine || !World::current()) return;
    const auto& state = routine.state();
    FAIL_IF(state->host.get() != this, "StopCoroutine: the routine runs on another behaviour");
    World::Get().scheduler().Stop(state);
}

void Behaviour::StopAllCoroutines() {
    if (World::current()) World::Get().scheduler().StopAll(this);
}

void Behaviour::enabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    if (World::current() && sceneObject()) World::Get().OnEnabledChanged(this);
}

}  // namespace Engine
