// The list of live Routine handles and killing them all.
#include "framework/RoutineHolder.h"

#include <algorithm>
#include <utility>

#include "engine/core/TypeInfo.h"
#include "framework/Routine.h"

// Keeps the running Routine handles alive and ends them in bulk. Registration and removal compare
// handles by pointer, so one routine is listed at most once and removing an unlisted one does
// nothing.
void RoutineHolder::RegisterRoutine(std::shared_ptr<Routine> routine) {
    if (!routine) return;
    if (std::find(_activeRoutines.begin(), _activeRoutines.end(), routine) != _activeRoutines.end()) return;
    _activeRoutines.push_back(std::move(routine));
}

void RoutineHolder::DeregisterRoutine(const std::shared_ptr<Routine>& routine) {
    auto it = std::find(_activeRoutines.begin(), _activeRoutines.end(), routine);
    if (it != _activeRoutines.end()) _activeRoutines.erase(it);
}

// The copy also keeps each handle alive through its own Kill. A routine started during the loop is
// not in the copy and keeps running.
void RoutineHolder::KillAllRoutines() {
    // Each Kill changes the live list.
    const auto routines = _activeRoutines;
    for (const auto& routine : routines)
        routine->Kill();
}

void RoutineHolder::Awake() {
    AutoSingletonBehaviour::Awake();
    // A holder that is not the singleton instance must not be kept across scene loads.
    if (instance() != this) return;
    Engine::Object::DontDestroyOnLoad(sceneObject());
}

void RoutineHolder::OnDestroy() {
    AutoSingletonBehaviour::OnDestroy();
    // Emptying the member first means that a DeregisterRoutine call made by a Kill cannot erase
    // from the vector being walked.
    auto routines = std::move(_activeRoutines);
    _activeRoutines.clear();
    for (const auto& routine : routines)
        routine->Kill();
}

const Engine::TypeInfo& RoutineHolder::Type() {
    static const auto info = Engine::TypeInfo::Define<RoutineHolder, Engine::Behaviour>("RoutineHolder");
    return info;
}
