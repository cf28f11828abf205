// The runner's menu lines.
#include "app/MenuLogger.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"

// The last description logged for each player index; a player without an entry counts as "none".
std::map<int, std::string>& MenuLogger::shown() {
    static std::map<int, std::string> last;
    return last;
}

std::FILE*& MenuLogger::printed() {
    static std::FILE* results = nullptr;
    return results;
}

// Call this before PrintTo, as it resets the results file to null. Clearing the map makes the
// first check report each open menu as a change from "none".
void MenuLogger::Follow() {
    shown().clear();
    printed() = nullptr;  // a run prints its menu lines only when its job asks again
    Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::LateUpdate, [] { Check(); });
}

// A missing factory, manager or menu all give "none". The second player's text ends in a suffix,
// as in "MainMenu/LoadGame (player 2)" for index 1; the first player's has none.
std::string MenuLogger::Describe(int playerIndex) {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    const MenuManager* manager = factory ? factory->GetMenuManager(playerIndex) : nullptr;
    const Menu* menu = manager ? manager->currentMenu() : nullptr;
    if (!menu) return "none";
    std::string text = menu->sceneObject()->name();
    if (const MenuElement* item = menu->selectedItem()) text += "/" + item->sceneObject()->name();
    if (playerIndex > 0) text += " (player " + std::to_string(playerIndex + 1) + ")";
    return text;
}

void MenuLogger::Check() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    for (int player = 0; player < MenuManagerFactory::MaxMenuManagers; ++player) {
        const bool served = factory && factory->GetMenuManager(player);
        auto found = shown().find(player);
        // A player with no manager and no entry has nothing to report. One whose manager has just
        // gone still has its entry, so it passes on to log the change to "none".
        if (!served && found == shown().end()) continue;
        const std::string now = served ? Describe(player) : "none";
        const std::string before = found == shown().end() ? "none" : found->second;
        if (now != before) {
            const std::string line = "menu: " + before + " -> " + now;
            Engine::Debug::Log(line);
            if (std::FILE* results = printed()) std::fprintf(results, "%s\n", line.c_str());
        }
        // The entry is dropped once the manager is gone, so that the change is logged once and not
        // every frame.
        if (served) shown()[player] = now;
        else shown().erase(player);
    }
}
