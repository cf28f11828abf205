// Components and behaviours: what they forward to their object, and the enabled flag.
#include "engine/core/Component.h"

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {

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

void Behaviour::enabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    if (World::current() && sceneObject()) World::Get().OnEnabledChanged(this);
}

}  // namespace Engine
