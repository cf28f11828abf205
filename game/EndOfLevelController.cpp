// The end-of-level screens' registration and their one-shot reactions.
#include "game/EndOfLevelController.h"

#include <utility>

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& EndOfLevelController::Type() {
    static const auto info =
        Engine::TypeInfo::Define<EndOfLevelController, Engine::Behaviour>("EndOfLevelController");
    return info;
}

void EndOfLevelController::ShowEndOfLevelScreen(Action onFinish) { _onFinish = std::move(onFinish); }
void EndOfLevelController::ShowContinueButton(Action onContinue) { _onContinue = std::move(onContinue); }

void EndOfLevelController::FinishEndOfLevelScreen() {
    if (Action action = std::exchange(_onFinish, nullptr)) action();
}

void EndOfLevelController::PressContinue() {
    if (Action action = std::exchange(_onContinue, nullptr)) action();
}
