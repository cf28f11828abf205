// The registration of the rendering data types the engine adds to its own, and the area's start and stop.
#pragma once

namespace Engine {
class World;
void RegisterRenderingTypes();
// Fresh textures, global shader state, settings and log for every engine, and the frame's render in the render
// phase.
void StartRendering(World& world);
void StopRendering();
}
