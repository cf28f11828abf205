// The unchanged copy.
#include "rendering/DummyImageEffect.h"

#include "engine/core/TypeInfo.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/Texture.h"

// Hands the source on to the destination with a plain blit and no material, so the picture passes
// through this stage without any effect applied.
void DummyImageEffect::OnRenderImage(Engine::RenderTexture* source, Engine::RenderTexture* destination) {
    Engine::Graphics::Blit(source, destination);
}

const Engine::TypeInfo& DummyImageEffect::Type() {
    static const auto info = Engine::TypeInfo::Define<DummyImageEffect, Engine::RenderBehaviour>("DummyImageEffect");
    return info;
}
