// The title menu's registration and its elevator walk-in.
#include "menus/TitleMenu.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "game/MusicManager.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"

const Engine::TypeInfo& TitleMenu::Type() {
    static const auto info = Engine::TypeInfo::Define<TitleMenu, Engine::Behaviour>("TitleMenu")
                                 .Field("elevatorAnimationSeconds", &TitleMenu::elevatorAnimationSeconds)
                                 .Field("mainMenu", &TitleMenu::mainMenu);
    return info;
}

void TitleMenu::Start() {
    if (MusicManager* music = MusicManager::instance()) music->StartMenuMusic();
    if (mainMenu) StartCoroutine(OpenMainMenuRoutine());
}

Engine::Enumerator TitleMenu::OpenMainMenuRoutine() {
    // Player 0's manager comes from the factory's start; a frame or two later at most.
    MenuManager* manager = nullptr;
    for (int frame = 0; frame < 10 && !manager; ++frame) {
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        manager = factory ? factory->GetMenuManager(0) : nullptr;
        if (!manager) co_yield nullptr;
    }
    Menu* menu = mainMenu.get();
    if (!manager || !menu) co_return;
    using Option = MenuManager::MenuChangeOption;
    // The title's menus (the main menu and those its links open) are player 1's.
    for (Menu* held : Engine::FindObjectsOfType<Menu>(true))
        if (held->sceneObject()->scene() == sceneObject()->scene() && !held->menuManager) held->Init(manager);
    manager->Show(menu, {Option::DoNotFadeInBlur, Option::FadeOutBlurOnChange, Option::BringInLogo,
                         Option::DoNotRecordHistory});
    // A manager that only records its current menu leaves the bringing in to the caller.
    if (!menu->isVisible() && manager->currentMenu() == menu) menu->BringIn(nullptr);
}

void TitleMenu::PlayEnterElevatorAnimation(Action onFinish, bool includeSecondPlayer) {
    _secondPlayer = includeSecondPlayer;
    StartCoroutine(ElevatorRoutine(std::move(onFinish)));
}

Engine::Enumerator TitleMenu::ElevatorRoutine(Action onFinish) {
    _playing = true;
    co_yield Engine::WaitForSeconds(elevatorAnimationSeconds);
    _playing = false;
    if (onFinish) onFinish();
}
