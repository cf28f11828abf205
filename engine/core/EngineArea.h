// The engine's areas (input, physics, animation, rendering...) as the core sees them. The core includes no area:
// the start-up list in engine/startup names each area's registration and what it starts and stops with the engine.
#pragma once

#include <span>

namespace Engine {

class World;

struct EngineArea {
    const char* name;
    void (*registerTypes)() = nullptr;     // the area's types and enumerations; safe to run more than once
    void (*start)(World&) = nullptr;       // after the world exists (phase hooks, area state)
    void (*stop)() = nullptr;              // after the world's objects are gone, in reverse order
};

// The start-up list, in start order (defined in engine/startup/EngineAreas.cpp).
std::span<const EngineArea> EngineAreas();

}  // namespace Engine
