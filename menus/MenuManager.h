// MenuManager: one local player's menu driver; so far its player index and the controllers others reach through it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class DialogController;
class EndOfLevelController;
class GameStarter;
class Menu;
class MultiplayMenuController;

namespace Engine {
class TypeInfo;
}

class MenuManager : public Engine::Behaviour {
public:
    // The options of one menu change, tested as a set.
    enum class MenuChangeOption : std::int32_t {
        None = 0,
        FadeInBlurredOnChange = 1,
        FadeOutBlurOnChange = 2,
        DoNotFadeInBlur = 3,
        DoNotFadeOutBlur = 4,
        DismissLogo = 5,
        DismissLogoImmediate = 6,
        DoNotBringInLogo = 7,
        BringInLogo = 8,
        DoNotRecordHistory = 9,
    };

    using Action = std::function<void()>;

    Engine::Ref<DialogController> dialogController;  // the manager's modal dialog
    Engine::Ref<MultiplayMenuController> multiplayerMenuController;
    Engine::Ref<EndOfLevelController> endOfLevelController;
    Engine::Ref<GameStarter> gameStarter;
    Engine::Ref<Menu> loadingMenu;
    Engine::Ref<Menu> pauseMenu;
    Engine::Ref<Menu> scoreMenu;
    Engine::Ref<Menu> votingMenu;
    Engine::Ref<Menu> botmatchMapMenu;
    Engine::Ref<Menu> splitScreenDeathmatchMenu;
    // One-shot: run and cleared once the next menu is in, or once the current one is dismissed.
    Action menuBroughtInTempAction;
    Action menuDismissedTempAction;

    Menu* currentMenu() const;
    bool isOpen() const { return currentMenu() != nullptr; }
    // Makes the menu current; nothing when it already is. Transitions complete at once so far.
    void Show(Menu* menu, const std::vector<MenuChangeOption>& options = {});
    void Hide(const std::vector<MenuChangeOption>& options = {});
    // Brings the loading menu in; onFinish runs once it is in.
    void ShowLoadingScreen(Action onFinish, bool showBlurredShot);

    // The local player served, 0 to 3; -1 until Init.
    int playerIndex() const { return _playerIndex; }
    void Init(int index);

    static const Engine::TypeInfo& Type();

protected:
    // A manager placed in a scene without a factory serves player 0.
    void Start() override;

private:
    int _playerIndex = -1;
    Engine::Ref<Menu> _currentMenu;
};
