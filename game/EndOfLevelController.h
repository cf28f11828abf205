// EndOfLevelController: one player's end-of-level screen; so far the two screens the match controller waits on,
// each finished by the player's press.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class EndOfLevelController : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    // The results screen; `onFinish` runs once when the player leaves it.
    void ShowEndOfLevelScreen(Action onFinish);
    // The continue button at a new level's start; `onContinue` runs once when it is pressed.
    void ShowContinueButton(Action onContinue);

    bool isShowingEndOfLevelScreen() const { return static_cast<bool>(_onFinish); }
    bool isShowingContinueButton() const { return static_cast<bool>(_onContinue); }
    // The player's presses.
    void FinishEndOfLevelScreen();
    void PressContinue();

    // The service kit's events for the level just finished: the tutorial's end, the episode's milestones and, after
    // the first level, the review request. Sent once per finished level, not once per screen.
    static void ReportLevelFinished(std::string_view levelName);

    static const Engine::TypeInfo& Type();

private:
    Action _onFinish;
    Action _onContinue;
};
