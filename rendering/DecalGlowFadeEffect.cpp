// The glow's light sample and its fade over game time.
#include "rendering/DecalGlowFadeEffect.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/FlatSprite.h"
#include "engine/rendering/Renderer.h"
#include "rendering/LightUtils.h"

// Runs a sprite's alpha from one down to zero. Awake finds the sprite, OnEnable restarts the fade
// and may recolour it, and Update lowers the alpha until _fadeAlpha reaches zero, which also ends
// the work.
void DecalGlowFadeEffect::Awake() { _sprite = GetComponent<Engine::FlatSprite>(); }

void DecalGlowFadeEffect::OnEnable() {
    _fadeAlpha = 1;
    Engine::FlatSprite* sprite = _sprite.get();
    if (_sampleLighting && sprite)
        sprite->SetColor(LightUtils::SampleLight(GetComponent<Engine::Renderer>(), transform()->position(),
                                                 transform()->forward()));
}

void DecalGlowFadeEffect::OnDisable() { _fadeAlpha = 0; }

void DecalGlowFadeEffect::Update() {
    const float dt = Engine::Time::deltaTime();
    if (!(_fadeAlpha > 0) || !(dt > 0)) return;
    // With a duration of 2 and a step of 0.5 the alpha falls from 1 to 0.75. A duration of zero or
    // less skips the division and ends the fade in one step.
    _fadeAlpha = _fadeDuration > 0 ? std::clamp(_fadeAlpha - dt / _fadeDuration, 0.0f, 1.0f) : 0.0f;
    if (Engine::FlatSprite* sprite = _sprite.get()) {
        // Starting from the sprite's present colour keeps the light tint; just the alpha changes.
        Engine::Color c = sprite->color;
        c.a = _fadeAlpha;
        sprite->SetColor(c);
    }
}

const Engine::TypeInfo& DecalGlowFadeEffect::Type() {
    static const auto info = Engine::TypeInfo::Define<DecalGlowFadeEffect, Engine::Behaviour>("DecalGlowFadeEffect")
                                 .Field("_fadeDuration", &DecalGlowFadeEffect::_fadeDuration)
                                 .Field("_sampleLighting", &DecalGlowFadeEffect::_sampleLighting);
    return info;
}
