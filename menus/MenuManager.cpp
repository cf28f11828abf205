// The menu manager's registration and its player index.
#include "menus/MenuManager.h"

#include <utility>

#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "game/EndOfLevelController.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MultiplayMenuController.h"

const Engine::TypeInfo& MenuManager::Type() {
    using Option = MenuManager::MenuChangeOption;
    static const auto info = Engine::TypeInfo::Define<MenuManager, Engine::Behaviour>("MenuManager")
                                 .Enum(Engine::EnumInfo::Define<Option>("MenuManager::MenuChangeOption")
                                           .Value("None", Option::None)
                                           .Value("FadeInBlurredOnChange", Option::FadeInBlurredOnChange)
                                           .Value("FadeOutBlurOnChange", Option::FadeOutBlurOnChange)
                                           .Value("DoNotFadeInBlur", Option::DoNotFadeInBlur)
                                           .Value("DoNotFadeOutBlur", Option::DoNotFadeOutBlur)
                                           .Value("DismissLogo", Option::DismissLogo)
                                           .Value("DismissLogoImmediate", Option::DismissLogoImmediate)
                                           .Value("DoNotBringInLogo", Option::DoNotBringInLogo)
                                           .Value("BringInLogo", Option::BringInLogo)
                                           .Value("DoNotRecordHistory", Option::DoNotRecordHistory))
                                 .Field("dialogController", &MenuManager::dialogController)
                                 .Field("multiplayerMenuController", &MenuManager::multiplayerMenuController)
                                 .Field("endOfLevelController", &MenuManager::endOfLevelController)
                                 .Field("gameStarter", &MenuManager::gameStarter)
                                 .Field("loadingMenu", &MenuManager::loadingMenu)
                                 .Field("pauseMenu", &MenuManager::pauseMenu)
                                 .Field("scoreMenu", &MenuManager::scoreMenu)
                                 .Field("votingMenu", &MenuManager::votingMenu)
                                 .Field("botmatchMapMenu", &MenuManager::botmatchMapMenu)
                                 .Field("splitScreenDeathmatchMenu", &MenuManager::splitScreenDeathmatchMenu);
    return info;
}

void MenuManager::Init(int index) { _playerIndex = index; }

void MenuManager::Start() {
    if (_playerIndex == -1) Init(0);
}

namespace {

bool OnTitleScene() {
    const LevelMetadata* metadata = LevelMetadata::instance();
    return metadata && Engine::SceneManager::GetActiveScene().name() == metadata->titleScreenSceneName;
}

}  // namespace

Menu* MenuManager::currentMenu() const { return _currentMenu.get(); }

void MenuManager::Show(Menu* menu, const std::vector<MenuChangeOption>&) {
    if (menu == currentMenu()) return;
    const bool wasOpen = isOpen();
    _currentMenu = menu;
    if (!OnTitleScene() && MusicManager::hasInstance()) {
        if (menu && !wasOpen) MusicManager::instance()->FadeMusicIntoMenu();
        else if (!menu && wasOpen) MusicManager::instance()->FadeMusicOutOfMenu();
    }
    if (menu) {
        if (Action action = std::exchange(menuBroughtInTempAction, nullptr)) action();
    } else if (Action action = std::exchange(menuDismissedTempAction, nullptr)) {
        action();
    }
}

void MenuManager::Hide(const std::vector<MenuChangeOption>& options) { Show(nullptr, options); }

void MenuManager::ShowLoadingScreen(Action onFinish, bool) {
    Show(loadingMenu.get());
    if (onFinish) onFinish();
}
