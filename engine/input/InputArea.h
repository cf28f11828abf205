// The input's registration with the engine and its start: queued input is applied in the Input phase.
#pragma once

namespace Engine {

class World;

void RegisterInputTypes();
void StartInput(World& world);

}  // namespace Engine
