// Calls each folder's RegisterTypes(), the engine's first.
#include "framework/RegisterGameTypes.h"

#include "engine/core/EngineTypes.h"
#include "framework/FrameworkTypes.h"
#include "multiplayer/MultiplayerTypes.h"

void RegisterGameTypes() {
    Engine::RegisterTypes();
    Framework::RegisterTypes();
    RegisterMultiplayerTypes();
}
