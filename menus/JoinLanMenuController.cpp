// The LAN game list: asking the room service for its listing, keeping the joinable games, and joining one.
#include "menus/JoinLanMenuController.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/network/RoomService.h"
#include "framework/DebugUtils.h"
#include "game/GameSession.h"
#include "game/NameSanitizer.h"
#include "menus/MenuElement.h"
#include "menus/MenuListLayout.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "multiplayer/EngineMultiplayerBackend.h"

// Asks the room service for its listing, filters what the multiplayer backend holds of it, and
// joins the first game left. RefreshGames either requests the listing at once or starts connecting
// and sets a flag, which Update polls to repeat the request once the connection stands. The answer
// is not waited for: games() reads the backend's list whenever it is called. Joining is handed to
// the multiplayer menu controller found through the menu manager.
const Engine::TypeInfo& JoinLanMenuController::Type() {
    using J = JoinLanMenuController;
    static const auto info = Engine::TypeInfo::Define<J, Engine::Behaviour>("JoinLanMenuController")
                                 .Field("_menuManager", &J::_menuManager)
                                 .Field("_gameScrollList", &J::_gameScrollList)
                                 .Field("_buttonTemplate", &J::_buttonTemplate)
                                 .Field("_joinByIpTemplate", &J::_joinByIpTemplate)
                                 .Field("_loadingIcon", &J::_loadingIcon)
                                 .Field("_refreshElement", &J::_refreshElement)
                                 .Message("RefreshGames", &J::RefreshGames)
                                 .Message("JoinListedGame", &J::JoinListedGame)
                                 .Message("OnMenuShown", &J::OnMenuShown);
    return info;
}

// The scene's reference comes first, then the nearest manager above this object, then the
// factory's manager for player 0. The result can still be null, so callers have to check it.
MenuManager* JoinLanMenuController::menuManager() const {
    if (MenuManager* set = _menuManager.get()) return set;
    if (MenuManager* above = sceneObject()->GetComponentInParent<MenuManager>()) return above;
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(0) : nullptr;
}

void JoinLanMenuController::RefreshGames() {
    EngineMultiplayerBackend* backend = Engine::FindObjectOfType<EngineMultiplayerBackend>();
    if (!backend) {
        DebugUtils::LogError("No multiplayer backend available");
        return;
    }
    Engine::RoomClient& client = Engine::RoomService::client();
    if (!client.IsConnected()) {
        // The listing needs the service: it is asked for once the connection is made.
        _listOnConnect = true;
        backend->ConnectToMaster();
        return;
    }
    // Clearing the flag here ends the polling in Update, so one connection leads to one delayed
    // request and not one each frame.
    _listOnConnect = false;
    client.RequestRoomList();
}

void JoinLanMenuController::Update() {
    // The wait is a poll because connecting finishes some frames after it was asked for.
    if (_listOnConnect && Engine::RoomService::client().IsConnected()) RefreshGames();
}

// Builds a new list on each call, keeping rooms that are visible, open, named and not full: with
// maxPlayers 4, a room of 3 members stays and one of 4 is dropped. The size is cast to int so that
// it compares as signed with maxPlayers. No backend gives an empty list.
std::vector<std::string> JoinLanMenuController::games() const {
    std::vector<std::string> games;
    const EngineMultiplayerBackend* backend = Engine::FindObjectOfType<EngineMultiplayerBackend>();
    if (!backend) return games;
    // Each report of the service replaces the backend's list.
    for (const Engine::RoomInfo& room : backend->GetRoomList())
        if (room.isVisible && room.isOpen && static_cast<int>(room.members.size()) < room.maxPlayers &&
            !room.name.empty())
            games.push_back(room.name);
    return games;
}

void JoinLanMenuController::JoinListedGame() {
    // One copy serves the empty check, the log line and the join, so the game logged is the game
    // joined even if the service reports again.
    const std::vector<std::string> listed = games();
    if (listed.empty()) {
        DebugUtils::LogWarning("No LAN game to join");
        return;
    }
    MenuManager* manager = menuManager();
    // The controller belongs to the manager, so a missing manager and a missing controller end in
    // the same warning.
    MultiplayMenuController* controller = manager ? manager->multiplayerMenuController.get() : nullptr;
    if (!controller) {
        DebugUtils::LogWarning("No multiplayer menu to join a LAN game through");
        return;
    }
    // The name goes to the service as it came; only the log line shows it, cleaned.
    DebugUtils::Log("Joining LAN game " + NameSanitizer::Sanitize(listed.front()));
    controller->JoinGame(listed.front(), GameSession::Connectivity::LAN);
}
