// Registers the engine's own types.
#pragma once

namespace Engine {

void RegisterTypes();

}  // namespace Engine
