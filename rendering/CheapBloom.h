// CheapBloom: a three-pass bloom on its camera's image, through two quarter-size buffers made once.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/RenderBehaviour.h"
#include "engine/rendering/Texture.h"

class CheapBloom : public Engine::RenderBehaviour {
public:
    CheapBloom() : RenderBehaviour(RenderImage) {}

    Engine::Ref<Engine::Material> _bloomMaterial;  // passes 0 and 1 blur, pass 2 combines
    float _spreadSize = 1;                         // texels of the bloom buffer

    // Makes the two buffers of a quarter of the screen on each side when missing.
    void CreateBuffers();
    const std::vector<std::unique_ptr<Engine::RenderTexture>>& bloomBuffers() const { return _bloomBuffers; }

    void OnRenderImage(Engine::RenderTexture* source, Engine::RenderTexture* destination) override;

    static const Engine::TypeInfo& Type();

protected:
    void OnEnable() override;

private:
    std::vector<std::unique_ptr<Engine::RenderTexture>> _bloomBuffers;
};
