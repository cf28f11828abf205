// The routine components' registration.
#include "framework/RoutineTypes.h"

#include "engine/core/TypeInfo.h"
#include "framework/RoutineHolder.h"
#include "framework/RoutineRunner.h"
#include "framework/RoutineUtils.h"

namespace Framework {

// Registers the three routine components with the engine, the plain runner first and then the two
// singletons, which add or use runners.
void RegisterRoutineTypes() {
    Engine::RegisterType<RoutineRunner>();
    Engine::RegisterType<RoutineHolder>();
    Engine::RegisterType<RoutineUtils>();
}

}  // namespace Framework
