// The bloom's passes: blur down into buffer 0, across into buffer 1, then combine with the frame.
#include "rendering/CheapBloom.h"

#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"

// Softens a shrunken copy of the camera's image and lays it back over the full-size frame.
// OnRenderImage has CreateBuffers supply both buffers before anything else, then runs the
// material's passes in order, each blur reading what the step before wrote. The component switches
// itself off when enabled on a device without render textures, since the buffers could not be made
// there.
void CheapBloom::OnEnable() {
    if (!Engine::SystemInfo::supportsRenderTextures()) enabled(false);
}

void CheapBloom::CreateBuffers() {
    if (_bloomBuffers.size() >= 2 && _bloomBuffers[0] && _bloomBuffers[1]) return;
    _bloomBuffers.clear();
    for (int i = 0; i < 2; ++i) {
        auto buffer = std::make_unique<Engine::RenderTexture>(Engine::Screen::width() / 4, Engine::Screen::height() / 4, 0);
        buffer->hideFlags = Engine::HideFlags::DontSave;
        buffer->name("Bloom buffer " + std::to_string(i));
        _bloomBuffers.push_back(std::move(buffer));
    }
}

void CheapBloom::OnRenderImage(Engine::RenderTexture* source, Engine::RenderTexture* destination) {
    CreateBuffers();
    Engine::Material* material = _bloomMaterial.get();
    Engine::RenderTexture* first = _bloomBuffers[0].get();
    Engine::RenderTexture* second = _bloomBuffers[1].get();
    // Without a material the frame still has to reach the destination, so it is copied across
    // unchanged.
    if (!material) {
        Engine::Graphics::Blit(source, destination);
        return;
    }
    // One buffer texel in texture coordinates, times the spread: a 1920 wide screen gives a 480
    // wide buffer, so a spread of 1 makes this 1/480.
    const float a = _spreadSize * (1.0f / static_cast<float>(first->width));
    material->SetVector("_Offsets", {0, a * 0.5f, 0, a * 2});
    material->SetTexture("_MainTex", source);
    Engine::Graphics::Blit(source, first, material, 0);
    material->SetVector("_Offsets", {a * 0.5f, 0, a * 2, 0});
    material->SetTexture("_MainTex", first);
    Engine::Graphics::Blit(first, second, material, 1);
    // The blur left the first buffer bound here; the combining pass needs the sharp frame again.
    material->SetTexture("_MainTex", source);
    material->SetTexture("_BloomTex", second);
    Engine::Graphics::Blit(source, destination, material, 2);
}

const Engine::TypeInfo& CheapBloom::Type() {
    static const auto info = Engine::TypeInfo::Define<CheapBloom, Engine::RenderBehaviour>("CheapBloom")
                                 .Field("_bloomMaterial", &CheapBloom::_bloomMaterial)
                                 .Field("_spreadSize", &CheapBloom::_spreadSize);
    return info;
}
