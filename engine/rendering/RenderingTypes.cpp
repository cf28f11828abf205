// Registers the meshes, particle systems, cameras, renderers, materials and lights, and their enumerations; safe to run more than once.
#include "engine/rendering/RenderingTypes.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Light.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/TrailRenderer.h"

namespace Engine {

void RegisterRenderingTypes() {
    TypeInfo::RegisterEnum(EnumInfo::Define<CameraClearFlags>("CameraClearFlags")
                               .Value("Skybox", CameraClearFlags::Skybox)
                               .Value("SolidColor", CameraClearFlags::SolidColor)
                               .Value("Depth", CameraClearFlags::Depth)
                               .Value("Nothing", CameraClearFlags::Nothing));
    TypeInfo::RegisterEnum(EnumInfo::Define<LightType>("LightType")
                               .Value("Spot", LightType::Spot)
                               .Value("Directional", LightType::Directional)
                               .Value("Point", LightType::Point)
                               .Value("Area", LightType::Area));
    TypeInfo::RegisterEnum(EnumInfo::Define<LightShadows>("LightShadows")
                               .Value("None", LightShadows::None)
                               .Value("Hard", LightShadows::Hard)
                               .Value("Soft", LightShadows::Soft));
    RegisterType<Mesh>();
    RegisterType<ParticleSystem>();
    RegisterType<Material>();
    RegisterType<Camera>();
    RegisterType<Renderer>();
    RegisterType<MeshRenderer>();
    RegisterType<SkinnedMeshRenderer>();
    RegisterType<LineRenderer>();
    RegisterType<TrailRenderer>();
    RegisterType<Light>();
}

}  // namespace Engine
