// The camera controller's walk over the local players' HUDs.
#include "player/CameraController.h"

#include "engine/core/TypeInfo.h"
#include "hud/HUD.h"

const Engine::TypeInfo& CameraController::Type() {
    static const auto info = Engine::TypeInfo::Define<CameraController, Engine::Behaviour>("CameraController");
    return info;
}

void CameraController::EachHUD(const std::function<void(HUD&)>& action) const {
    if (!action) return;
    // A copy: the action may change the list.
    const std::vector<Engine::Ref<HUD>> huds = playerHUDs;
    for (const auto& hud : huds)
        if (HUD* live = hud.get()) action(*live);
}
