// The clip player's registration with the engine.
#pragma once

namespace Engine {

void RegisterAnimationTypes();

}  // namespace Engine
