// Registers the framework's types, names the game's layers and adds the resets of the framework's class-wide state.
#pragma once

namespace Framework {

void RegisterTypes();
// Names the game's layers in the engine's layer table; the registration does it, and a test that renames layers
// puts them back with it.
void FillLayerNames();

}  // namespace Framework
