// The version error dialog of the multiplayer menu.
#include "menus/MultiplayMenuController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "menus/DialogController.h"
#include "menus/MenuManager.h"

const Engine::TypeInfo& MultiplayMenuController::Type() {
    static const auto info =
        Engine::TypeInfo::Define<MultiplayMenuController, Engine::Behaviour>("MultiplayMenuController");
    return info;
}

void MultiplayMenuController::ShowVersionError(bool needsUpdate) {
    const MenuManager* manager = sceneObject()->GetComponentInParent<MenuManager>();
    DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
    if (!dialog) {
        DebugUtils::LogError("MultiplayMenuController: no dialog to show the version error on");
        return;
    }
    dialog->ShowDialog(needsUpdate ? "UI_ERROR_VERSION_MISMATCH" : "UI_ERROR_FAILEDTOCONNECT_OLD_HOST",
                       DialogController::DialogType::Ok);
}
