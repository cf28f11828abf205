// Behaviours: their memory, the enabled flag and their routines.
#include "engine/core/Behaviour.h"

#include "engine/core/ComponentMemory.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace Engine {

// Gives behaviours their type record, their pooled memory and their link to the running world.
// Routines are not kept here: they go to the current world's scheduler with this behaviour as
// host, and a change of the enabled flag is passed to the world. With no world, stopping routines
// does nothing and the flag is merely stored.
const TypeInfo& Behaviour::Type() {
    static const auto info = TypeInfo::Define<Behaviour, Component>("Behaviour");
    return info;
}

// Derived classes inherit this operator, so the size may be larger than a Behaviour.
void* Behaviour::operator new(std::size_t size) { return Detail::AllocateComponent(Detail::BehaviourPool, size); }

void Behaviour::operator delete(void* pointer, std::size_t size) noexcept {
    Detail::ReleaseComponent(Detail::BehaviourPool, pointer, size);
}

Coroutine Behaviour::StartCoroutine(Enumerator routine, std::string name) {
    if (!routine) return {};
    World* world = World::current();
    FAIL_IF_V(!world, {}, "StartCoroutine called with no engine running");
    // Only the object's active state is tested; a behaviour with enabled off can still start
    // routines.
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
    // A behaviour may stop only the routines it hosts.
    FAIL_IF(state->host.get() != this, "StopCoroutine: the routine runs on another behaviour");
    World::Get().scheduler().Stop(state);
}

void Behaviour::StopAllCoroutines() {
    if (World::current()) World::Get().scheduler().StopAll(this);
}

void Behaviour::enabled(bool value) {
    if (_enabled == value) return;
    // Stored before the world is told, so code called from there reads the new value.
    _enabled = value;
    if (World::current() && sceneObject()) World::Get().OnEnabledChanged(this);
}

}  // namespace Engine
