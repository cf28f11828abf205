// The co-op overlay's draw.
#include "rendering/CoopDisplayEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/Camera.h"
#include "game/GameSession.h"
#include "rendering/ScreenEffects.h"

// Renders a hidden second camera over the current camera's picture while a co-op session runs.
// OnPostRender handles cameras without an enabled ScreenEffects on the same object; otherwise
// RenderImageEffect is left to be called with the chain's own target. Either way GetEffectCamera
// looks up the hidden camera belonging to the viewing one.
void CoopDisplayEffect::OnPostRender() {
    const ScreenEffects* chain = GetComponent<ScreenEffects>();
    if (chain && chain->enabled()) return;  // the chain draws it into its source image
    Engine::Camera* current = Engine::Camera::current();
    RenderImageEffect(current ? current->targetTexture.get() : nullptr);
}

void CoopDisplayEffect::RenderImageEffect(Engine::RenderTexture* target) {
    const GameSession* session = GameSession::instance();
    // The flag is static, so while one overlay renders, a nested call from this or another
    // instance returns at once instead of recursing.
    if (_insideEffect || !session || session->gameMode != GameSession::GameMode::Coop) return;
    _insideEffect = true;
    Engine::Camera* current = Engine::Camera::current();
    // With no camera rendering at the moment, the one on this object stands in.
    if (!current) current = GetComponent<Engine::Camera>();
    OverlayCameras::RenderThrough(GetEffectCamera(current), target, _replacementShader.get());
    _insideEffect = false;
}

Engine::Camera* CoopDisplayEffect::GetEffectCamera(Engine::Camera* input) {
    return _effectCameraDictionary.Get(*this, input, drawLayers, true);
}

// The hidden cameras outlive scene loads; they go with the overlay that made them.
void CoopDisplayEffect::OnDestroy() { _effectCameraDictionary.DestroyAll(); }

const Engine::TypeInfo& CoopDisplayEffect::Type() {
    static const auto info = Engine::TypeInfo::Define<CoopDisplayEffect, Engine::RenderBehaviour>("CoopDisplayEffect")
                                 .Field("drawLayers", &CoopDisplayEffect::drawLayers)
                                 .Field("_replacementShader", &CoopDisplayEffect::_replacementShader);
    return info;
}
