// ScreenEffectsFallback: stands in for the effect chain on devices without image effects and at the two lowest
// quality levels: a sprite in front of the camera carries the brightness, and the extra cameras are drawn directly
// before and after the player camera.
#pragma once

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/rendering/RenderBehaviour.h"

class OnlyDisplayOnCamera;
class ScreenEffects;

class ScreenEffectsFallback : public Engine::RenderBehaviour {
public:
    ScreenEffectsFallback() : RenderBehaviour(PreCull | PreRender | PostRender) {}

    // The overlay sprite copied in front of the camera: a renderer and an OnlyDisplayOnCamera.
    Engine::Ref<Engine::SceneObject> _colourBalanceFallbackSpriteTemplate;

    bool ShouldFallback() const;
    void OnBrightnessChanged();
    void OnQualitySettingsChanged();

    Engine::SceneObject* colourBalanceFallbackSprite() const { return _colourBalanceFallbackSprite.get(); }

    void OnPreCull() override;
    void OnPreRender() override;
    void OnPostRender() override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Enumerator StartRoutine();
    OnlyDisplayOnCamera* SpriteFilter() const;

    Engine::Ref<Engine::SceneObject> _colourBalanceFallbackSprite;
    Engine::Ref<ScreenEffects> _screenEffectsProper;
    Engine::Ref<OnlyDisplayOnCamera> _fallbackSpriteSettings;
};
