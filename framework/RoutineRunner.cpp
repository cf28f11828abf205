// The routine host component's registration.
#include "framework/RoutineRunner.h"

#include "engine/core/TypeInfo.h"

// Describes RoutineRunner to the type system, with no fields, once on first call.
const Engine::TypeInfo& RoutineRunner::Type() {
    static const auto info = Engine::TypeInfo::Define<RoutineRunner, Engine::Behaviour>("RoutineRunner");
    return info;
}
