// GooglePlayStarter: the start-up scene's component on its orthographic camera: it shows the splash fitted to the
// screen and waits for the expansion content (polling for its marker resource every half second) before it loads
// the first real scene. The back key sends the game to the background meanwhile.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace Engine {
class GuiSprite;
class GuiText;
class TypeInfo;
}  // namespace Engine

class GooglePlayStarter : public Engine::Behaviour {
public:
    static constexpr float PollSeconds = 0.5f;

    Engine::Ref<Engine::GuiSprite> _splashImage;
    std::string _firstSceneToLoad;
    Engine::Ref<Engine::GuiText> _errorMessage;  // shown while the content is missing, emptied when loading goes on

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void FitSplash();
    Engine::Enumerator CheckForContent();

    bool _splashReported = false;  // a splash that cannot be fitted is logged once
};
