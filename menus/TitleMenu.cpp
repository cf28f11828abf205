// The title menu's registration and its elevator walk-in.
#include "menus/TitleMenu.h"

#include "engine/core/TypeInfo.h"
#include "game/MusicManager.h"

const Engine::TypeInfo& TitleMenu::Type() {
    static const auto info = Engine::TypeInfo::Define<TitleMenu, Engine::Behaviour>("TitleMenu")
                                 .Field("elevatorAnimationSeconds", &TitleMenu::elevatorAnimationSeconds);
    return info;
}

void TitleMenu::Start() {
    if (MusicManager* music = MusicManager::instance()) music->StartMenuMusic();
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
