// Registers the input's types and applies queued input at the start of every frame.
#include "engine/input/InputArea.h"

#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/input/GamepadDevices.h"
#include "engine/input/Input.h"

namespace Engine {

void RegisterInputTypes() { RegisterType<GamepadDeviceManager>(); }

void StartInput(World& world) {
    Input::Reset();
    world.AddPhaseHook(FramePhase::Input, [] { Input::ApplyQueued(); });
}

}  // namespace Engine
