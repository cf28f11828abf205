// JoinLanMenuController: the LAN game list's scene references (the list, its button templates, the loading icon
// and the refresh item). It has no operations of its own: LAN games are hosted and joined through the multiplayer
// menu's controller.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class MenuElement;
class MenuListLayout;
class MenuManager;

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class JoinLanMenuController : public Engine::Behaviour {
public:
    Engine::Ref<MenuManager> _menuManager;
    Engine::Ref<MenuListLayout> _gameScrollList;  // the list the games would fill
    Engine::Ref<Engine::SceneObject> _buttonTemplate;
    Engine::Ref<Engine::SceneObject> _joinByIpTemplate;
    Engine::Ref<MenuListLayout> _loadingIcon;
    Engine::Ref<MenuElement> _refreshElement;

    static const Engine::TypeInfo& Type();
};
