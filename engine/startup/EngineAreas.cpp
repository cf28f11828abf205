// The engine's start-up list: every area beyond the core, with its registration and its start and stop.
#include "engine/core/EngineArea.h"

#include "engine/animation/AnimationArea.h"
#include "engine/audio/Audio.h"
#include "engine/gui/GUI.h"
#include "engine/input/InputArea.h"
#include "engine/physics/PhysicsArea.h"
#include "engine/platform/Device.h"
#include "engine/platform/PublisherKit.h"
#include "engine/rendering/RenderingTypes.h"

namespace Engine {

std::span<const EngineArea> EngineAreas() {
    static const EngineArea areas[] = {
        {"animation", RegisterAnimationTypes, nullptr, nullptr},
        {"rendering", RegisterRenderingTypes, StartRendering, StopRendering},
        {"physics", RegisterPhysicsTypes, StartPhysics, StopPhysics},
        {"input", RegisterInputTypes, StartInput, nullptr},
        {"audio", RegisterAudioTypes, nullptr, nullptr},
        {"gui", RegisterGuiTypes, nullptr, nullptr},
        {"platform", RegisterPlatformTypes, StartPlatform, nullptr},
    };
    return areas;
}

}  // namespace Engine
