// CreditsScroller: scrolls the credits up by themselves, pauses while the player touches or drags them, shows the
// menu button once the end is in view and tells its target when the end is reached.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "framework/GameTimer.h"

class CreditsScrollList;

namespace Engine {
class GuiText;
class SceneObject;
class TextAsset;
class TypeInfo;
struct PointerEvent;
}  // namespace Engine

class CreditsScroller : public Engine::Behaviour {
public:
    static constexpr const char* MarrowickPublisher = "Marrowick Games";
    static constexpr float PressPause = 0.5f;  // seconds of no scrolling after the last press
    static constexpr float DragPause = 3.0f;   // seconds of no scrolling after the last frame of a drag

    Engine::Ref<CreditsScrollList> _scrollList;
    float _creditsScrollSpeed = 0.1f;  // scroll-position units per second of game time
    float _maxScroll = 0.9222f;        // the end position
    Engine::Ref<Engine::SceneObject> _menuButton;  // may be absent
    Engine::Ref<Engine::GuiText> _text;            // may be absent
    Engine::Ref<Engine::TextAsset> _creditsAsset;  // may be absent
    Engine::Ref<Engine::SceneObject> _marrowickItem;
    Engine::Ref<Engine::GuiText> _versionText;
    Engine::Ref<Engine::Behaviour> _messageTarget;  // may be absent; receives "CreditsFinished"

    void ShowCredits();
    void HideCredits() { _isActive = false; }
    void BackToMenu() { _isActive = false; }
    bool isActive() const { return _isActive; }
    const Framework::GameTimer& dragTimer() const { return _dragTimer; }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Enumerator StartRoutine();
    void OnListInput(const Engine::PointerEvent& event);
    void RestartPause(float length);

    Framework::GameTimer _dragTimer{0};
    bool _isActive = false;
};
