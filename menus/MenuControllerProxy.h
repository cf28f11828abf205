// MenuControllerProxy: tells a screen's controller, held elsewhere, when a given menu is shown or hidden.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class Menu;

namespace Engine {
class TypeInfo;
}

class MenuControllerProxy : public Engine::Behaviour {
public:
    Engine::Ref<Menu> _thisMenu;
    Engine::Ref<Engine::Behaviour> _menuController;

    // Sends "OnProxyMenuShown" or "OnProxyMenuHidden" with the menu to the controller's object.
    void OnMenuShown();
    void OnMenuHidden();

    static const Engine::TypeInfo& Type();
};
