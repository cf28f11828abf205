// Registers the meshes, particle systems, cameras, renderers, materials and lights (whose tables bring their
// enumerations); safe to run more than once.
#include "engine/rendering/RenderingTypes.h"

#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Light.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/TrailRenderer.h"

namespace Engine {

void RegisterRenderingTypes() {
    RegisterType<Mesh>();
    RegisterType<ParticleSystem>();
    RegisterType<Texture>();
    RegisterType<Texture2D>();
    RegisterType<RenderTexture>();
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
