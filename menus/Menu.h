// Menu: one screen of a player's menus; so far its title and its owner.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class MenuManager;

namespace Engine {
class TypeInfo;
}

class Menu : public Engine::Behaviour {
public:
    std::string menuName;                 // the menu's title
    Engine::Ref<MenuManager> menuManager;  // its owner

    static const Engine::TypeInfo& Type();
};
