// The one-button level start.
#include "menus/LevelSelectController.h"

#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "framework/SaveGameManager.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"

// Starts the first level from a single button press. OnLevelSelected picks the save slot and
// passes the level to LoadRoutine, which has the menu's manager show the loading screen and begins
// the asynchronous load from that screen's callback. The isLoading flag spans the time between, so
// further presses are ignored until the load has begun.
const Engine::TypeInfo& LevelSelectController::Type() {
    using L = LevelSelectController;
    static const auto info = Engine::TypeInfo::Define<L, Engine::Behaviour>("LevelSelectController")
                                 .Field("_levelSelectMenu", &L::_levelSelectMenu)
                                 .Field("isLoading", &L::isLoading)
                                 .Message("OnLevelSelected", &L::OnLevelSelected);
    return info;
}

void LevelSelectController::OnLevelSelected() {
    if (isLoading) return;
    if (SaveGameManager* saves = SaveGameManager::instance()) saves->SelectSlot(false, 0);
    LoadRoutine(FirstLevel);
}

void LevelSelectController::LoadRoutine(std::string levelName) {
    const Menu* menu = _levelSelectMenu.get();
    MenuManager* manager = menu ? menu->menuManager.get() : nullptr;
    // Leaving before isLoading is set keeps the button usable for another try.
    if (!manager) {
        DebugUtils::LogError("LevelSelectController: the level select menu has no manager to show the loading screen");
        return;
    }
    isLoading = true;
    // The callback may run after this component is gone, so it holds a reference it can test
    // instead of a bare this; the level name is captured by value for the same reason.
    const Engine::Ref<LevelSelectController> self(this);
    manager->ShowLoadingScreen(
        [self, levelName] {
            Engine::SceneManager::LoadSceneAsync(levelName);
            if (LevelSelectController* controller = self.get()) controller->isLoading = false;
        },
        true);
}
