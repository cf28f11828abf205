// JoinLanMenuController: the LAN game list. Its scene references (the list, its button templates, the loading icon
// and the refresh item), and the listing the room service gives of the games open on the local network: asked for
// when the LAN menu comes in and by its refresh item, and joined by its join item through the multiplayer menu's
// controller, which also hosts.
#pragma once

#include <string>
#include <vector>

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

    // The rooms of the service's last listing that a player can join (open, with a free place), in its order.
    std::vector<std::string> games() const;

    // The refresh item, and the menu's coming in: connects to the service when needed and asks for the listing.
    void RefreshGames();
    // The join item: joins the first game of the listing on the local network; with none it logs and stays.
    void JoinListedGame();

    void OnMenuShown() { RefreshGames(); }

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    MenuManager* menuManager() const;

    bool _listOnConnect = false;  // a listing is asked for once the connection it waits for is made
};
