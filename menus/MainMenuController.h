// MainMenuController: an older main menu: the player's name field and direct starts of a split-screen or network
// test scene.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

class MenuElement;

namespace Engine {
class GuiTextField;
class TypeInfo;
}  // namespace Engine

class MainMenuController : public Engine::Behaviour {
public:
    static constexpr const char* PlayerNameKey = "Player_name";
    static constexpr const char* TestScene = "playertest";

    Engine::Ref<MenuElement> _numPlayers;  // ranged
    Engine::Ref<Engine::GuiTextField> _playerName;

    void SplitScreenPressed();
    void OnlinePressed();
    void LANPressed();
    void SplitScreenStart();
    void NetworkGameHost();
    void NetworkJoinPressed();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;

private:
    Engine::Enumerator StartRoutine();
};
