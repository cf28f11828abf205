// The audio area's registration: clips, sources, the listener and the mixer.
#pragma once

namespace Engine {

void RegisterAudioTypes();

}  // namespace Engine
