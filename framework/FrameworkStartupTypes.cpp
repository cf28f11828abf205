// The start-up components' registration and the reset of the recorded screen size at each engine start.
#include "framework/FrameworkStartupTypes.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/TypeInfo.h"
#include "framework/EnforceUnique.h"
#include "framework/Starter.h"

namespace Framework {

void RegisterStartupTypes() {
    Engine::RegisterType<Starter>();
    Engine::RegisterType<EnforceUnique>();

    // Registration may run more than once; the reset is added once.
    static bool resetAdded = false;
    if (resetAdded) return;
    resetAdded = true;
    Engine::EngineLoop::AddReset([] {
        Starter::nativeScreenWidth = 0;
        Starter::nativeScreenHeight = 0;
    });
}

}  // namespace Framework
