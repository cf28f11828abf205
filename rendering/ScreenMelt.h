// ScreenMelt: on a player's death, photographs the view at half size and, after a short pause, melts that picture
// away over the live frame on real time (so it runs on while the game is paused). The effect chain draws it while
// the component is enabled; it starts disabled.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Texture.h"

class ScreenMelt : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Material> _screenMeltMaterial;  // replaced by a private copy when the component wakes
    float _meltSpeed = 1;                               // melt amount per real second
    float _meltDelay = 0.3f;                            // real seconds between the photograph and the melt

    void PerformMelt();
    Engine::Enumerator MeltRoutine();
    // Draws the photograph through the melt material over the image being drawn (the active target).
    void RenderImageEffect();

    Engine::RenderTexture* capturedScreen() const { return _capturedScreen.get(); }
    Engine::Material* meltMaterial() const { return _screenMeltMaterial.get(); }

    // The photograph's size for a screen and a viewport: half of each side, halves to even.
    static void CaptureSize(int screenWidth, int screenHeight, float viewportWidth, float viewportHeight, int& width,
                            int& height);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    std::unique_ptr<Engine::Material> _ownMaterial;
    std::unique_ptr<Engine::RenderTexture> _capturedScreen;
};
