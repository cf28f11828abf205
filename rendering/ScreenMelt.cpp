// The melt's photograph, its routine and its stage in the effect chain.
#include "rendering/ScreenMelt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"
#include "framework/RoutineUtils.h"

// Plays a melt over the live picture from a half-size photograph of the camera's view. PerformMelt
// renders the camera into the capture texture, enables the component and starts MeltRoutine, which
// raises "_MeltAmount" and disables the component when the melt is done. RenderImageEffect then
// draws the texture through the same material, so the routine and the drawing meet only in that
// material and texture. Awake first swaps the shared material for a private copy, so the amounts
// and the texture written here stay off the shared one.
void ScreenMelt::Awake() {
    if (Engine::Material* shared = _screenMeltMaterial.get()) {
        _ownMaterial = std::make_unique<Engine::Material>(*shared);
        _screenMeltMaterial = _ownMaterial.get();
    }
    _capturedScreen.reset();
    // A melt is drawn only while one runs; scene files cannot start a component disabled, so it starts off here.
    enabled(false);
}

void ScreenMelt::CaptureSize(int screenWidth, int screenHeight, float viewportWidth, float viewportHeight, int& width,
                             int& height) {
    // A 1125 by 2436 screen with a full viewport gives 562 by 1218, as 562.5 rounds to the even
    // side. The floor of 1 keeps a tiny viewport from asking for an empty texture.
    width = std::max(static_cast<int>(std::nearbyint(screenWidth * static_cast<double>(viewportWidth) * 0.5)), 1);
    height = std::max(static_cast<int>(std::nearbyint(screenHeight * static_cast<double>(viewportHeight) * 0.5)), 1);
}

void ScreenMelt::PerformMelt() {
    if (Engine::QualitySettings::GetQualityLevel() < 2) return;
    Engine::Camera* camera = GetComponent<Engine::Camera>();
    if (!camera) return;
    if (!_capturedScreen) {
        int w = 0, h = 0;
        const Engine::Rect view = camera->rect();
        CaptureSize(Engine::Screen::width(), Engine::Screen::height(), view.width, view.height, w, h);
        _capturedScreen = std::make_unique<Engine::RenderTexture>(w, h, 16);
        _capturedScreen->name("Screen melt " + std::to_string(GetInstanceID()));
    }
    // The target and viewport are noted before they are changed and put back right after the
    // manual render. The full rect makes the view fill the texture even when the camera covers
    // only part of the screen.
    Engine::Ref<Engine::RenderTexture> target = camera->targetTexture;
    const Engine::Rect viewport = camera->rect();
    camera->targetTexture = _capturedScreen.get();
    camera->rect({0, 0, 1, 1});
    camera->Render();
    camera->targetTexture = target;
    camera->rect(viewport);
    if (Engine::Material* material = _screenMeltMaterial.get()) material->SetTexture("_MeltTex", _capturedScreen.get());
    enabled(true);
    StartCoroutine(MeltRoutine());
}

Engine::Enumerator ScreenMelt::MeltRoutine() {
    float t = 0;
    if (Engine::Material* material = _screenMeltMaterial.get()) material->SetFloat("_MeltAmount", 0);
    co_yield nullptr;
    co_yield RoutineUtils::WaitForRealSeconds(_meltDelay);
    while (true) {
        if (t >= 1) {
            enabled(false);
            co_return;
        }
        if (Engine::Material* material = _screenMeltMaterial.get()) material->SetFloat("_MeltAmount", t);
        // The difference across the yield is the real length of one frame. At a speed of 2 the
        // amount reaches 1 after about half a second, and the check at the top then ends the melt.
        const float noted = Engine::Time::realtimeSinceStartup();
        co_yield nullptr;
        t += (Engine::Time::realtimeSinceStartup() - noted) * _meltSpeed;
    }
}

void ScreenMelt::RenderImageEffect() {
    Engine::Material* material = _screenMeltMaterial.get();
    if (!material || !_capturedScreen) return;
    Engine::Graphics::Blit(_capturedScreen.get(), Engine::RenderTexture::active(), material, -1);
}

const Engine::TypeInfo& ScreenMelt::Type() {
    static const auto info = Engine::TypeInfo::Define<ScreenMelt, Engine::Behaviour>("ScreenMelt")
                                 .Field("_screenMeltMaterial", &ScreenMelt::_screenMeltMaterial)
                                 .Field("_meltSpeed", &ScreenMelt::_meltSpeed)
                                 .Field("_meltDelay", &ScreenMelt::_meltDelay);
    return info;
}
