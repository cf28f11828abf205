// DummyImageEffect: a pass-through image stage. A camera with an image stage draws into a pooled target with a
// depth buffer and the stage copies the picture into the camera's own target, so that target needs none of its own
// (E1M1's security camera and its feed).
#pragma once

#include "engine/rendering/RenderBehaviour.h"

class DummyImageEffect : public Engine::RenderBehaviour {
public:
    DummyImageEffect() : RenderBehaviour(RenderImage) {}

    void OnRenderImage(Engine::RenderTexture* source, Engine::RenderTexture* destination) override;

    static const Engine::TypeInfo& Type();
};
