// The registration of the rendering data types the engine adds to its own.
#pragma once

namespace Engine {
void RegisterRenderingTypes();
}
