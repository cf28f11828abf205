// Registers the engine's and every game folder's types; the runner and every test executable call it at start.
#pragma once

#include <vector>

namespace Engine {
class TypeInfo;
}

void RegisterGameTypes();

// The component types the game's folders register, not the engine's, that can be made (no abstract base), by
// name: what the component census accounts for. Empty until RegisterGameTypes has run.
std::vector<const Engine::TypeInfo*> GameComponentTypes();
