// The end-of-level screens' registration and their one-shot reactions.
#include "game/EndOfLevelController.h"

#include <utility>

#include "engine/core/TypeInfo.h"
#include "services/Orvane.h"

const Engine::TypeInfo& EndOfLevelController::Type() {
    static const auto info =
        Engine::TypeInfo::Define<EndOfLevelController, Engine::Behaviour>("EndOfLevelController");
    return info;
}

void EndOfLevelController::ReportLevelFinished(std::string_view levelName) {
    if (levelName == "E1M0") Orvane::LogEvent("onboarding.complete", 0, 0, 0, "", "", "");
    const int milestone = levelName == "E1M2" ? 1 : levelName == "E1M5" ? 2 : levelName == "E1M8" ? 3 : 0;
    if (milestone > 0) Orvane::LogEvent("game.milestone", milestone, 0, 0, "", "", "");
    if (levelName == "E1M1") Orvane::RequestReview();
}

void EndOfLevelController::ShowEndOfLevelScreen(Action onFinish) { _onFinish = std::move(onFinish); }
void EndOfLevelController::ShowContinueButton(Action onContinue) { _onContinue = std::move(onContinue); }

void EndOfLevelController::FinishEndOfLevelScreen() {
    if (Action action = std::exchange(_onFinish, nullptr)) action();
}

void EndOfLevelController::PressContinue() {
    if (Action action = std::exchange(_onContinue, nullptr)) action();
}
