// The mutant outline's draw, for the mutant's own camera only.
#include "rendering/MutantOutlineEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/Camera.h"
#include "framework/SceneObjectExtensions.h"
#include "game/GameSession.h"
#include "player/Player.h"
#include "rendering/ScreenEffects.h"

// Draws the chosen layers through a hidden camera with a replacement shader, over a picture that
// is already rendered. The draw starts either from OnPostRender or from a direct call to
// RenderImageEffect with a target, and both pass the same checks on the match and the player. The
// hidden cameras sit in one OverlayCameras table, which OnDestroy empties.
Player* MutantOutlineEffect::player() const { return _player.get(); }

void MutantOutlineEffect::OnPostRender() {
    const ScreenEffects* chain = GetComponent<ScreenEffects>();
    if (chain && chain->enabled()) return;  // the chain draws it into its source image
    Engine::Camera* current = Engine::Camera::current();
    RenderImageEffect(current ? current->targetTexture.get() : nullptr);
}

void MutantOutlineEffect::RenderImageEffect(Engine::RenderTexture* target) {
    if (_insideEffect || !GameSession::isMutant()) return;
    if (!_player) {
        // The first request only finds the player.
        _player = SceneObjectExtensions::GetComponentInParents<Player>(sceneObject());
        return;
    }
    if (!_player->isMutant()) return;
    // Shared by all instances, so a request raised during the overlay's own render returns at the
    // top instead of recursing.
    _insideEffect = true;
    Engine::Camera* current = Engine::Camera::current();
    // With no camera rendering at the moment, the one on this object serves as the model.
    if (!current) current = GetComponent<Engine::Camera>();
    OverlayCameras::RenderThrough(GetEffectCamera(current), target, _replacementShader.get());
    _insideEffect = false;
}

Engine::Camera* MutantOutlineEffect::GetEffectCamera(Engine::Camera* input) {
    return _effectCameraDictionary.Get(*this, input, drawLayers, false);
}

void MutantOutlineEffect::OnDestroy() { _effectCameraDictionary.DestroyAll(); }

const Engine::TypeInfo& MutantOutlineEffect::Type() {
    static const auto info =
        Engine::TypeInfo::Define<MutantOutlineEffect, Engine::RenderBehaviour>("MutantOutlineEffect")
            .Field("drawLayers", &MutantOutlineEffect::drawLayers)
            .Field("_replacementShader", &MutantOutlineEffect::_replacementShader);
    return info;
}
