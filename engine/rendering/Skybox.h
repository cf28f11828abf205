// Skybox and FlareLayer: a camera's own sky material, and the marker that lets a camera draw lens flares.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/rendering/Material.h"

namespace Engine {

class TypeInfo;

class Skybox : public Behaviour {
public:
    Ref<Material> material;

    static const TypeInfo& Type();
};

class FlareLayer : public Behaviour {
public:
    static const TypeInfo& Type();
};

}  // namespace Engine
