// The sky and flare-layer components of a camera.
#include "engine/rendering/Skybox.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& Skybox::Type() {
    static const auto info = TypeInfo::Define<Skybox, Behaviour>("Skybox").Field("material", &Skybox::material);
    return info;
}

const TypeInfo& FlareLayer::Type() {
    static const auto info = TypeInfo::Define<FlareLayer, Behaviour>("FlareLayer");
    return info;
}

}  // namespace Engine
