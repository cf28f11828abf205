// Registers the meshes, particle systems, cameras, renderers, materials, lights, textures and shaders (whose tables
// bring their enumerations), safe to run more than once; and the area's start and stop.
#include "engine/rendering/RenderingTypes.h"

#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/RenderBehaviour.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Skybox.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/Light.h"
#include "engine/rendering/LightProbes.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/OcclusionPortal.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/TrailRenderer.h"

namespace Engine {

// Ties the rendering area to the engine's life: type registration, a start that wipes rendering
// state and hooks the frame's render into the world, and a stop that resets render textures and
// the pipeline. Much of that state is static rather than held by the World, so a start resets it
// for the whole process.
void RegisterRenderingTypes() {
    RegisterType<Mesh>();
    RegisterType<MeshFilter>();
    RegisterType<StaticObject>();
    RegisterType<LightProbeGroup>();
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
    RegisterType<Texture>();
    RegisterType<Texture2D>();
    RegisterType<RenderTexture>();
    RegisterType<Shader>();
    RegisterType<RenderBehaviour>();
    RegisterType<Skybox>();
    RegisterType<OcclusionPortal>();
    RegisterType<FlareLayer>();
}

void StartRendering(World& world) {
    ResetRenderTextures();
    ResetShaderGlobals();
    ResetGraphicsSettings();
    ResetRenderPipeline();
    LightProbes::Clear();
    RenderLog::enabled(false);
    // Comes after the other resets, so nothing they may have counted or logged carries over into
    // the new run.
    RenderLog::Clear();
    // The hook captures nothing and reaches the frame's render through a static call. Each start
    // adds a hook, so start a given world once.
    world.AddPhaseHook(FramePhase::Render, [] { Graphics::RenderFrame(); });
}

// Shader globals, graphics settings, light probes and the log are left alone here; the next start
// resets them.
void StopRendering() {
    ResetRenderTextures();
    ResetRenderPipeline();
}

}  // namespace Engine
