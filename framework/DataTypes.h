// Registers the types of the build settings, the layer table and the save records, and names the game's layers.
#pragma once

namespace Framework {

void RegisterDataTypes();
// Names the game's layers in the engine's layer table; the registration does it, and a test that renames layers
// puts them back with it.
void FillLayerNames();

}  // namespace Framework
