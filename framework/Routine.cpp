// Killable routine handles: starting on a runner of their own, the wrapper that ends them, and killing.
#include "framework/Routine.h"

#include <utility>

#include "engine/core/Object.h"
#include "framework/DebugUtils.h"
#include "framework/RoutineHolder.h"

std::shared_ptr<Routine> Routine::Start(Engine::Enumerator function) {
    std::shared_ptr<Routine> handle(new Routine());
    // Ask for the holder even for a null routine, as a first use would.
    if (!_routineHolder || _routineHolder->isDestroyed()) {
        RoutineHolder* holder = RoutineHolder::instance();
        _routineHolder = holder ? holder->sceneObject() : nullptr;
    }
    if (!function) return handle;
    Engine::SceneObject* holderObject = _routineHolder.get();
    if (!holderObject) {
        DebugUtils::LogError("Routine ", function.name(), " not started: there is no routine holder");
        return handle;
    }

    RoutineRunner* runner = holderObject->AddComponent<RoutineRunner>();
    handle->_behaviour = runner;
    const char* name = function.name();
    handle->_routine = runner->StartCoroutine(Wrapper(handle, std::move(function)), name);
    // The wrapper always waits after its first step; ended already, it was stopped by that step (its runner or the
    // holder destroyed), and the handle does not run.
    if (handle->_routine.isDone()) {
        Engine::Object::Destroy(handle->_behaviour.get());
        handle->_behaviour = nullptr;
        handle->_routine = {};
        return handle;
    }
    handle->_isRunning = true;
    if (RoutineHolder* holder = RoutineHolder::instance()) holder->RegisterRoutine(handle);
    return handle;
}

Engine::Enumerator Routine::Wrapper(std::weak_ptr<Routine> handle, Engine::Enumerator function) {
    Engine::Coroutine inner;
    if (auto self = handle.lock())
        if (RoutineRunner* runner = self->_behaviour.get()) inner = runner->StartCoroutine(std::move(function));
    co_yield inner;
    if (auto self = handle.lock()) self->Kill();
}

void Routine::Kill() {
    if (!_isRunning) return;
    // The holder's list may hold the last reference to this handle.
    std::shared_ptr<Routine> self = shared_from_this();
    Engine::Object::Destroy(_behaviour.get());
    _behaviour = nullptr;
    _routine = {};
    _isRunning = false;
    // Never make a holder just to take the handle off its list.
    if (RoutineHolder::hasInstance()) RoutineHolder::instance()->DeregisterRoutine(self);
}

void Routine::KillAllRoutines() {
    if (RoutineHolder* holder = RoutineHolder::instance()) holder->KillAllRoutines();
}
