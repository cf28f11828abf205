// The credits in their cutscene: started by the shot, and the end of the scroll continues the cutscene.
#include "game/Credits.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "game/CreditsScroller.h"
#include "game/CutsceneController.h"

const Engine::TypeInfo& Credits::Type() {
    static const auto info = Engine::TypeInfo::Define<Credits, Engine::Behaviour>("Credits")
                                 .Field("_scroller", &Credits::_scroller)
                                 .Message("StartCredits", &Credits::StartCredits)
                                 .Message("CreditsFinished", &Credits::CreditsFinished);
    return info;
}

void Credits::StartCredits() {
    if (CreditsScroller* scroller = _scroller.get()) scroller->ShowCredits();
}

void Credits::CreditsFinished() {
    // Credits shown outside a cutscene (from a menu) have nothing to continue.
    CutsceneController* controller = CutsceneController::instance();
    if (!controller) {
        DebugUtils::LogWarning("The credits have ended with no cutscene to continue");
        return;
    }
    controller->sceneObject()->SendMessage(Engine::Msg<"Continue">, {}, Engine::SendMessageOptions::RequireReceiver);
}
