// The copy's passes, each frame.
#include "rendering/CopyTexture.h"

#include "engine/core/TypeInfo.h"
#include "engine/rendering/Graphics.h"

// Moves the source's picture to the destination by way of two pooled textures of the reduced size.
// The material is built on the first update that finds a shader and then reused. The first blit
// shrinks the picture, the loop blurs it back and forth, and the last blit stretches the result to
// the destination.
void CopyTexture::Update() {
    Engine::RenderTexture* from = source.get();
    Engine::RenderTexture* to = destination.get();
    if (!_material && _shader) {
        _material = std::make_unique<Engine::Material>(*_shader);
        _material->name(_shader->name() + " (copy)");
    }
    // A scene that left either end unset has nothing to copy.
    if (!from || !to) return;
    // Integer halves or quarters: a 1024 by 512 source in Quarter mode works at 256 by 128.
    int w = from->width, h = from->height;
    if (_downSampleMode == DownSampleMode::Half) {
        w /= 2;
        h /= 2;
    } else if (_downSampleMode == DownSampleMode::Quarter) {
        w /= 4;
        h /= 4;
    }
    // Taken after the early return above, so both textures reach their release at the end.
    Engine::RenderTexture* work = Engine::RenderTexture::GetTemporary(w, h);
    Engine::RenderTexture* spare = Engine::RenderTexture::GetTemporary(w, h);
    Engine::Material* material = _material.get();
    if (_downSampleMode == DownSampleMode::Quarter)
        Engine::Graphics::Blit(from, work, material, 0);
    else
        Engine::Graphics::Blit(from, work);
    // Each round goes out to the spare and back, so the result ends in the work texture whatever
    // the count; zero rounds leave the picture unblurred.
    for (int i = 0; i < _iteration; ++i) {
        Engine::Graphics::Blit(work, spare, material, 1);
        Engine::Graphics::Blit(spare, work, material, 2);
    }
    Engine::Graphics::Blit(work, to);
    Engine::RenderTexture::ReleaseTemporary(work);
    Engine::RenderTexture::ReleaseTemporary(spare);
}

const Engine::TypeInfo& CopyTexture::Type() {
    static const auto info = Engine::TypeInfo::Define<CopyTexture, Engine::Behaviour>("CopyTexture")
                                 .Enum(Engine::EnumInfo::Define<DownSampleMode>("CopyTexture::DownSampleMode")
                                           .Value("Off", DownSampleMode::Off)
                                           .Value("Half", DownSampleMode::Half)
                                           .Value("Quarter", DownSampleMode::Quarter))
                                 .Field("source", &CopyTexture::source)
                                 .Field("destination", &CopyTexture::destination)
                                 .Field("_shader", &CopyTexture::_shader)
                                 .Field("_downSampleMode", &CopyTexture::_downSampleMode)
                                 .Field("_iteration", &CopyTexture::_iteration);
    return info;
}
