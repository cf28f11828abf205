// MutantOutlineEffect: in a mutant match, outlines the objects of chosen layers for the player who is the mutant, drawn over the view with a replacement shader.
#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/rendering/RenderBehaviour.h"
#include "engine/rendering/Shader.h"
#include "rendering/OverlayCameras.h"

class Player;

class MutantOutlineEffect : public Engine::RenderBehaviour {
public:
    MutantOutlineEffect() : RenderBehaviour(PostRender) {}

    std::uint32_t drawLayers = 0;
    Engine::Ref<Engine::Shader> _replacementShader;
    static inline bool _insideEffect = false;

    // Draws the overlay into the target (none: the screen).
    void RenderImageEffect(Engine::RenderTexture* target);
    Engine::Camera* GetEffectCamera(Engine::Camera* input);
    Player* player() const;

    void OnPostRender() override;

    static const Engine::TypeInfo& Type();

protected:
    void OnDestroy() override;

private:
    OverlayCameras _effectCameraDictionary;
    Engine::Ref<Player> _player;
};
