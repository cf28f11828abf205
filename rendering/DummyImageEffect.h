// DummyImageEffect: a pass-through image stage.
#pragma once

#include "engine/rendering/RenderBehaviour.h"

class DummyImageEffect : public Engine::RenderBehaviour {
public:
    DummyImageEffect() : RenderBehaviour(RenderImage) {}

    void OnRenderImage(Engine::RenderTexture* source, Engine::RenderTexture* destination) override;

    static const Engine::TypeInfo& Type();
};
