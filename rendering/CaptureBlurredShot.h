// CaptureBlurredShot: turns what a set of cameras shows into a small blurred still, for the backdrop of a menu
// opened over the game. While a capture renders, the player cameras' effect chains pass their image through.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"

namespace Engine {
class Camera;
}

class CaptureBlurredShot : public Engine::Behaviour {
public:
    int _sizeReductionFactor = 4;  // each side of the capture is the view's divided by this
    int _numIterations = 3;        // ping-pong blur passes
    Engine::Ref<Engine::Texture> _fallbackTexture;  // returned on devices without render textures
    Engine::Ref<Engine::Renderer> _debugTargetRenderer;
    Engine::Ref<Engine::Material> _postProcessMaterial;  // pass 0 one blur step, pass 1 the final step

    static inline bool capturingShot = false;

    // The cameras piled up in depth order into a reduced texture, blurred and read back. The capture belongs to the
    // caller: dropping the last pointer frees it. The fallback texture comes back as a pointer that frees nothing.
    std::shared_ptr<Engine::Texture> Capture(const std::vector<Engine::Camera*>& cameras);

    // The capture's size for a screen: the view's sides (a player's share in split screen) over the reduction factor,
    // halves to even.
    static void CaptureSize(int screenWidth, int screenHeight, int numLocalPlayers, bool tabletSplitScreen,
                            const Engine::Camera* firstCamera, int sizeReductionFactor, int& width, int& height);

    // The debug preview's latest capture, kept until the next replaces it.
    const std::shared_ptr<Engine::Texture>& debugCapture() const { return _debugCapture; }

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    std::shared_ptr<Engine::Texture> _debugCapture;
};
