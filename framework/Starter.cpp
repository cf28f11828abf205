// The boot component's start-up routine.
#include "framework/Starter.h"

#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"

// Start hands over to a coroutine that keeps the boot object, resumes after a yield, and then
// records the screen size and loads the menu.
void Starter::Start() {
    StartCoroutine(StartRoutine());
}

Engine::Enumerator Starter::StartRoutine() {
    Engine::Object::DontDestroyOnLoad(sceneObject());
    co_yield nullptr;
    // Stored before LoadScene, so menu code can read both sizes.
    nativeScreenWidth = Engine::Screen::width();
    nativeScreenHeight = Engine::Screen::height();
    Engine::SceneManager::LoadScene(MainMenuScene);
}

const Engine::TypeInfo& Starter::Type() {
    static const auto info = Engine::TypeInfo::Define<Starter, Engine::Behaviour>("Starter");
    return info;
}
