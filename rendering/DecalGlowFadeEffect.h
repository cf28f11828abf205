// DecalGlowFadeEffect: fades a fresh mark out and tints it with the light at its spot.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class FlatSprite;
}

class DecalGlowFadeEffect : public Engine::Behaviour {
public:
    float _fadeDuration = 1;      // seconds from full to zero alpha
    bool _sampleLighting = true;  // tint with the light at the spot when enabled
    float _fadeAlpha = 0;         // 1 when enabled, 0 when disabled

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Engine::Ref<Engine::FlatSprite> _sprite;
};
