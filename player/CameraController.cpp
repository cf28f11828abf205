// The camera controller's walk over the local players' HUDs.
#include "player/CameraController.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "game/GameSession.h"
#include "game/KVDialogSystem.h"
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

void CameraController::CreatePlayerCameras() {
    DestroyPlayerCameras();
    const GameSession* session = GameSession::instance();
    const int count = session ? session->numLocalPlayers : 1;
    for (int i = 0; i < count; ++i) {
        Engine::SceneObject* object = Engine::SceneObject::Create("HUD " + std::to_string(i + 1));
        object->transform()->SetParent(transform(), false);
        object->transform()->position({5000.0f * static_cast<float>(i), 0.0f, 0.0f});
        HUD* hud = object->AddComponent<HUD>();
        hud->dialogSystem = object->AddComponent<KVDialogSystem>();
        playerHUDs.emplace_back(hud);
    }
}

void CameraController::DestroyPlayerCameras() {
    for (const auto& hud : playerHUDs)
        if (HUD* live = hud.get()) Engine::Object::Destroy(live->sceneObject());
    playerHUDs.clear();
}
