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

// A few frames in, once the managers have started: player 1's main menu comes in over whatever was shown (the
// loading screen on a return), restoring the game view.
Engine::Enumerator TitleMenu::OpenMainMenuRoutine() {
    for (int frame = 0; frame < 3; ++frame) co_yield nullptr;
    if (_playing) co_return;  // a game was started already: the walk into the elevator has begun
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    Menu* menu = mainMenu.get();
    if (!manager || !menu) co_return;
    // The title's menus (the main menu and those its links open) are player 1's.
    for (Menu* held : Engine::FindObjectsOfType<Menu>(true))
        if (held->sceneObject()->scene() == sceneObject()->scene() && !held->menuManager) held->Init(manager);
    using Option = MenuManager::MenuChangeOption;
    manager->Show(menu, {Option::DoNotFadeInBlur, Option::FadeOutBlurOnChange, Option::BringInLogo,
                         Option::DoNotRecordHistory});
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
