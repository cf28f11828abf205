// CopyTexture: copies one render texture into another every frame, through an optional down-sampling pass and a
// number of blur passes.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"

class CopyTexture : public Engine::Behaviour {
public:
    enum class DownSampleMode { Off = 0, Half = 1, Quarter = 2 };

    Engine::Ref<Engine::RenderTexture> source;
    Engine::Ref<Engine::RenderTexture> destination;
    Engine::Ref<Engine::Shader> _shader;
    DownSampleMode _downSampleMode = DownSampleMode::Quarter;
    int _iteration = 4;  // blur repetitions

    Engine::Material* material() const { return _material.get(); }

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    std::unique_ptr<Engine::Material> _material;
};
