// The cutscene controller's registration and its shot record's.
#include "game/CutsceneController.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& CutsceneController::CutsceneShot::Type() {
    using S = CutsceneController::CutsceneShot;
    static const auto info = Engine::TypeInfo::Define<S>("CutsceneController::CutsceneShot")
                                 .Field("name", &S::name)
                                 .Field("time", &S::time)
                                 .Field("waitForContinue", &S::waitForContinue);
    return info;
}

const Engine::TypeInfo& CutsceneController::Type() {
    static const auto info = Engine::TypeInfo::Define<CutsceneController, Engine::Behaviour>("CutsceneController")
                                 .Field("_cutsceneShots", &CutsceneController::_cutsceneShots);
    return info;
}
