// The menu manager's registration and its player index.
#include "menus/MenuManager.h"

#include "engine/core/TypeInfo.h"
#include "menus/DialogController.h"
#include "menus/MultiplayMenuController.h"

const Engine::TypeInfo& MenuManager::Type() {
    static const auto info = Engine::TypeInfo::Define<MenuManager, Engine::Behaviour>("MenuManager")
                                 .Field("dialogController", &MenuManager::dialogController)
                                 .Field("multiplayerMenuController", &MenuManager::multiplayerMenuController);
    return info;
}

void MenuManager::Init(int index) { _playerIndex = index; }

void MenuManager::Start() {
    if (_playerIndex == -1) Init(0);
}
