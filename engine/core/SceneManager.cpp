// The scene registry and the load requests, carried out by the world at the end of the frame.
#include "engine/core/SceneManager.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

std::map<std::string, SceneManager::Builder, std::less<>>& Scenes() {
    static std::map<std::string, SceneManager::Builder, std::less<>> scenes;
    return scenes;
}

}  // namespace

void SceneManager::Register(std::string name, Builder builder) { Scenes()[std::move(name)] = std::move(builder); }

bool SceneManager::Exists(std::string_view name) { return Scenes().count(name) != 0; }

const SceneManager::Builder* SceneManager::FindBuilder(std::string_view name) {
    auto it = Scenes().find(name);
    return it == Scenes().end() ? nullptr : &it->second;
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    FAIL_IF(!World::current(), "LoadScene called with no engine running");
    if (!Exists(name)) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
        return;
    }
    World::Get().QueueSceneLoad(std::string(name), mode, nullptr);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    FAIL_IF_V(!World::current(), nullptr, "LoadSceneAsync called with no engine running");
    if (!Exists(name)) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
        return nullptr;
    }
    auto operation = std::make_shared<AsyncOperation>();
    World::Get().QueueSceneLoad(std::string(name), mode, operation);
    return operation;
}

Scene SceneManager::GetActiveScene() {
    return Scene{World::current() ? World::current()->activeScene() : 0};
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return World::Get().sceneLoaded(); }

}  // namespace Engine
