// The runner's line for each change of a player's shown menu.
#include "app/MenuLog.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"

namespace MenuLog {

namespace {

// A menu as its title key names it, else by its object's name; "none" for no menu.
std::string Title(const Menu* menu) {
    if (!menu) return "none";
    return menu->menuName.empty() ? menu->sceneObject()->name() : menu->menuName;
}

}  // namespace

void Install(std::FILE* out) {
    MenuManager::menuChanged = [out](const MenuManager&, const Menu* from, const Menu* to) {
        std::fprintf(out, "menu: %s -> %s\n", Title(from).c_str(), Title(to).c_str());
        std::fflush(out);
    };
}

}  // namespace MenuLog
