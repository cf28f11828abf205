// The menu's registration.
#include "menus/Menu.h"

#include "engine/core/TypeInfo.h"
#include "menus/MenuManager.h"

const Engine::TypeInfo& Menu::Type() {
    static const auto info = Engine::TypeInfo::Define<Menu, Engine::Behaviour>("Menu")
                                 .Field("menuName", &Menu::menuName)
                                 .Field("menuManager", &Menu::menuManager);
    return info;
}
