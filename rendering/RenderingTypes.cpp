// The rendering folder's registration: the quality components, the camera effects and their helpers, and the scene's
// decals, dissolves, texture animation, level of detail, mesh joining, lighting and small upkeep components.
#include "rendering/RenderingTypes.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/TypeInfo.h"
#include "rendering/ApplyAmbientToSH2.h"
#include "rendering/BlobShadow.h"
#include "rendering/DecalGlowFadeEffect.h"
#include "rendering/DecalManager.h"
#include "rendering/DissolveMaterialEffect.h"
#include "rendering/GenerateLightProbes.h"
#include "rendering/LOD.h"
#include "rendering/MeshJoiner.h"
#include "rendering/SceneHelpers.h"
#include "rendering/UVAnimationEffect.h"
#include "rendering/UVAnimationManager.h"
#include "rendering/CaptureBlurredShot.h"
#include "rendering/CheapBloom.h"
#include "rendering/CoopDisplayEffect.h"
#include "rendering/CopyTexture.h"
#include "rendering/DummyImageEffect.h"
#include "rendering/EnergyBallDistortionEffect.h"
#include "rendering/Jitter.h"
#include "rendering/MipmapBias.h"
#include "rendering/MutantOutlineEffect.h"
#include "rendering/NonBakedOnly.h"
#include "rendering/OnlyDisplayOnCamera.h"
#include "rendering/QualityController.h"
#include "rendering/ReflectionEffect.h"
#include "rendering/RequiresQuality.h"
#include "rendering/ScreenEffects.h"
#include "rendering/ScreenEffectsFallback.h"
#include "rendering/ScreenMelt.h"
#include "rendering/ShaderLOD.h"
#include "rendering/TransitionCamera.h"

// Registers the rendering components with the engine and ties the quality controller's screen
// record to the engine loop's reset. The hook is added on the first call only, while the type
// registrations run on every call. The reset clears static state that no single controller owns,
// so the next controller to wake measures the screen again.
void RegisterRenderingGameTypes() {
    // Static, so it keeps its value between calls; without it each further call would add another
    // copy of the same reset.
    static bool resetAdded = false;
    if (!resetAdded) {
        resetAdded = true;
        // The recorded size outlives the controllers, and a later run would otherwise scale its
        // resolution from the earlier run's screen. The lambda captures nothing, so it depends on
        // no object still being alive.
        Engine::EngineLoop::AddReset([] { QualityController::ForgetNativeScreen(); });
    }
    // The controller's nested CustomSettings record has a type description too, but gets no line
    // in this list.
    Engine::RegisterType<QualityController>();
    Engine::RegisterType<ShaderLOD>();
    Engine::RegisterType<RequiresQuality>();
    Engine::RegisterType<MipmapBias>();
    Engine::RegisterType<NonBakedOnly>();
    Engine::RegisterType<CaptureBlurredShot>();
    Engine::RegisterType<CheapBloom>();
    Engine::RegisterType<CopyTexture>();
    Engine::RegisterType<ScreenMelt>();
    Engine::RegisterType<TransitionCamera>();
    Engine::RegisterType<OnlyDisplayOnCamera>();
    Engine::RegisterType<ScreenEffects>();
    Engine::RegisterType<ScreenEffectsFallback>();
    Engine::RegisterType<DummyImageEffect>();
    Engine::RegisterType<EnergyBallDistortionEffect>();
    Engine::RegisterType<Jitter>();
    Engine::RegisterType<CoopDisplayEffect>();
    // The OverlayCameras table held by this effect is a plain struct without a type description,
    // so it is not registered.
    Engine::RegisterType<MutantOutlineEffect>();
    Engine::RegisterType<ReflectionEffect>();
    Engine::RegisterType<LOD>();
    Engine::RegisterType<DecalManager>();
    Engine::RegisterType<DecalGlowFadeEffect>();
    // No include above bears this name or the next one; both types come in through headers named
    // differently.
    Engine::RegisterType<DissolveEffect>();
    Engine::RegisterType<MutantEffect>();
    Engine::RegisterType<UVAnimationManager>();
    Engine::RegisterType<UVAnimationEffect>();
    Engine::RegisterType<MeshJoiner>();
    Engine::RegisterType<GenerateLightProbes>();
    Engine::RegisterType<ApplyAmbientToSH2>();
    Engine::RegisterType<BlobShadow>();
    // The same holds from here to the end of the list: look for these types in a header with
    // another name.
    Engine::RegisterType<CustomSkybox>();
    Engine::RegisterType<ClampToCeiling>();
    Engine::RegisterType<ClampToGround>();
    Engine::RegisterType<AlwaysFaceCamera>();
    Engine::RegisterType<AutoDestroyParticles>();
    Engine::RegisterType<RandomizeMaterials>();
    Engine::RegisterType<ReplaceMaterials>();
}
