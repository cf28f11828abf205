// The fallback's sprite, its camera filter and the extra cameras drawn around the player camera.
#include "rendering/ScreenEffectsFallback.h"

#include <bit>

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "rendering/OnlyDisplayOnCamera.h"
#include "rendering/ScreenEffects.h"

// Stands in for the ScreenEffects chain while that component is disabled, using a sprite in front
// of the camera for the colour balance. The start routine creates the sprite, OnPreCull decides
// whether it shows, and OnPreRender and OnPostRender draw the extra cameras around the own one.
// The camera list still comes from the disabled chain. OnPostRender finally aims the sprite's
// filter at the last camera drawn.
void ScreenEffectsFallback::Awake() { _screenEffectsProper = GetComponent<ScreenEffects>(); }

void ScreenEffectsFallback::Start() { StartCoroutine(StartRoutine()); }

// Both components must exist: without a chain there is nothing to stand in for, so the answer is
// false.
bool ScreenEffectsFallback::ShouldFallback() const {
    const ScreenEffects* chain = _screenEffectsProper.get();
    const Engine::Camera* own = GetComponent<Engine::Camera>();
    return chain && !chain->enabled() && own && own->enabled();
}

// Falls back on a lookup because the cached filter is set only in OnPreCull, and OnDisable may
// come before that.
OnlyDisplayOnCamera* ScreenEffectsFallback::SpriteFilter() const {
    if (OnlyDisplayOnCamera* filter = _fallbackSpriteSettings.get()) return filter;
    Engine::SceneObject* sprite = _colourBalanceFallbackSprite.get();
    return sprite ? sprite->GetComponent<OnlyDisplayOnCamera>() : nullptr;
}

Engine::Enumerator ScreenEffectsFallback::StartRoutine() {
    Engine::SceneObject* spriteTemplate = _colourBalanceFallbackSpriteTemplate.get();
    if (!spriteTemplate || _colourBalanceFallbackSprite) co_return;
    Engine::SceneObject* sprite = Engine::Instantiate(spriteTemplate, transform(), false);
    sprite->transform()->localPosition({0, 0, 1});
    sprite->transform()->localRotation(Engine::Quaternion(1, 0, 0, 0));
    sprite->transform()->localScale({1, 1, 1});
    // Hidden until OnPreCull finds that the fallback is needed.
    if (auto* renderer = sprite->GetComponent<Engine::Renderer>()) renderer->enabled(false);
    if (auto* filter = sprite->GetComponent<OnlyDisplayOnCamera>()) filter->targetCamera = GetComponent<Engine::Camera>();
    _colourBalanceFallbackSprite = sprite;
    co_yield nullptr;
    OnBrightnessChanged();
}

void ScreenEffectsFallback::OnEnable() { OnBrightnessChanged(); }

// OnPreCull no longer runs to hide the sprite once this component is off, so it is done here.
void ScreenEffectsFallback::OnDisable() {
    Engine::SceneObject* sprite = _colourBalanceFallbackSprite.get();
    if (!sprite) return;
    if (auto* renderer = sprite->GetComponent<Engine::Renderer>()) renderer->enabled(false);
    if (OnlyDisplayOnCamera* filter = SpriteFilter()) filter->targetCamera = nullptr;
}

void ScreenEffectsFallback::OnBrightnessChanged() {
    Engine::SceneObject* sprite = _colourBalanceFallbackSprite.get();
    if (!sprite) return;
    auto* renderer = sprite->GetComponent<Engine::Renderer>();
    float brightness = 0;
    // Without a save manager there is no stored brightness to show.
    if (!renderer || !ScreenEffects::StoredBrightness(brightness)) return;
    if (Engine::Material* material = renderer->material()) material->SetFloat("_Brightness", brightness);
}

// Switching the chain is enough to switch this too, since ShouldFallback reads its enabled state:
// level 1 turns the chain off, level 2 turns it on if image effects are supported and the fallback
// is not forced.
void ScreenEffectsFallback::OnQualitySettingsChanged() {
    if (ScreenEffects* chain = _screenEffectsProper.get()) chain->enabled(chain->CheckIsSupported());
}

void ScreenEffectsFallback::OnPreCull() {
    Engine::SceneObject* sprite = _colourBalanceFallbackSprite.get();
    const bool fallback = ShouldFallback();
    if (sprite)
        if (auto* renderer = sprite->GetComponent<Engine::Renderer>()) renderer->enabled(fallback);
    if (!_fallbackSpriteSettings && sprite) _fallbackSpriteSettings = sprite->GetComponent<OnlyDisplayOnCamera>();
    // A cleared target makes OnPostRender set camera and layer afresh when the fallback returns.
    if (!fallback)
        if (OnlyDisplayOnCamera* filter = _fallbackSpriteSettings.get()) filter->targetCamera = nullptr;
}

void ScreenEffectsFallback::OnPreRender() {
    if (!ShouldFallback()) return;
    if (ScreenEffects* chain = _screenEffectsProper.get()) chain->RenderShallowerCameras();
}

void ScreenEffectsFallback::OnPostRender() {
    if (!ShouldFallback()) return;
    ScreenEffects* chain = _screenEffectsProper.get();
    Engine::Camera* own = GetComponent<Engine::Camera>();
    Engine::Camera* last = own;
    // last ends as the highest extra camera drawn, or the own camera if none was; own is not null
    // here because ShouldFallback checked it.
    for (std::size_t i = 0; chain && i < chain->additionalCameras.size(); ++i) {
        Engine::Camera* extra = chain->additionalCameras[i].get();
        if (!extra || extra->depth <= own->depth || !extra->sceneObject()->activeInHierarchy()) continue;
        extra->Render();
        last = extra;
    }
    OnlyDisplayOnCamera* filter = _fallbackSpriteSettings.get();
    Engine::SceneObject* sprite = _colourBalanceFallbackSprite.get();
    if (!filter || !sprite) return;
    // An empty mask is refused because countr_zero would then give the mask's bit width, which is
    // no layer. A mask of 101000 in binary gives layer 3.
    if (last != filter->targetCamera.get() && last->cullingMask != 0) {
        // The sprite goes on the last camera's lowest layer, so it is drawn last, over everything.
        sprite->layer(std::countr_zero(last->cullingMask));
        filter->targetCamera = last;
    }
}

const Engine::TypeInfo& ScreenEffectsFallback::Type() {
    static const auto info =
        Engine::TypeInfo::Define<ScreenEffectsFallback, Engine::RenderBehaviour>("ScreenEffectsFallback")
            .Field("_colourBalanceFallbackSpriteTemplate", &ScreenEffectsFallback::_colourBalanceFallbackSpriteTemplate)
            .Message("OnBrightnessChanged", &ScreenEffectsFallback::OnBrightnessChanged)
            .Message("OnQualitySettingsChanged", &ScreenEffectsFallback::OnQualitySettingsChanged);
    return info;
}
