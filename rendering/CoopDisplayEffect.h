// CoopDisplayEffect: in a co-operative game, draws the objects of chosen layers again over the player's view with a replacement shader, so they stand out.
#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/rendering/RenderBehaviour.h"
#include "engine/rendering/Shader.h"
#include "rendering/OverlayCameras.h"

class CoopDisplayEffect : public Engine::RenderBehaviour {
public:
    CoopDisplayEffect() : RenderBehaviour(PostRender) {}

    std::uint32_t drawLayers = 0;
    Engine::Ref<Engine::Shader> _replacementShader;
    static inline bool _insideEffect = false;

    // Draws the overlay into the target (none: the screen).
    void RenderImageEffect(Engine::RenderTexture* target);
    Engine::Camera* GetEffectCamera(Engine::Camera* input);

    void OnPostRender() override;

    static const Engine::TypeInfo& Type();

protected:
    void OnDestroy() override;

private:
    OverlayCameras _effectCameraDictionary;
};
