// The scene registry and the load requests, carried out by the world at the end of the frame.
#include "engine/core/SceneManager.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

std::map<std::string, SceneManager::Builder, std::less<>>& Scenes() {
    static std::map<std::string, SceneManager::Builder, std::less<>> scenes;
    return scenes;
}

// Builders of the scenes read from files, made when a name is first asked for.
std::map<std::string, SceneManager::Builder, std::less<>>& FileScenes() {
    static std::map<std::string, SceneManager::Builder, std::less<>> scenes;
    return scenes;
}

std::string& LoadFailure() {
    static std::string failure;
    return failure;
}

void Failed(std::string_view name, const std::string& cause) {
    if (LoadFailure().empty()) LoadFailure() = "the scene '" + std::string(name) + "' could not be loaded: " + cause;
}

// A name that is neither registered nor a scene file: logged, naming the file that is missing.
void Unknown(std::string_view name) {
    const std::string file = "Scenes/" + std::string(name) + ".json";
    Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered and the asset "
                    "folder holds no " + file);
    Failed(name, "it is no registered scene and the asset folder holds no " + file);
}

}  // namespace

void SceneManager::Register(std::string name, Builder builder) { Scenes()[std::move(name)] = std::move(builder); }

void SceneManager::ForgetRegistered() {
    Scenes().clear();
    FileScenes().clear();
    LoadFailure().clear();
}

const std::string& SceneManager::loadFailure() { return LoadFailure(); }

bool SceneManager::Exists(std::string_view name) { return Scenes().count(name) != 0 || SceneFile::Exists(name); }

// A registered builder first; else the scene file of that name, read anew at every load.
const SceneManager::Builder* SceneManager::FindBuilder(std::string_view name) {
    if (auto it = Scenes().find(name); it != Scenes().end()) return &it->second;
    if (!SceneFile::Exists(name)) return nullptr;
    auto& files = FileScenes();
    auto it = files.find(name);
    if (it == files.end())
        it = files.emplace(std::string(name), [file = std::string(name)] {
                      if (std::string error; !SceneFile::Build(file, error)) Failed(file, error);
                  }).first;
    return &it->second;
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    FAIL_IF(!World::current(), "LoadScene called with no engine running");
    if (!Exists(name)) {
        Unknown(name);
        return;
    }
    World::Get().QueueSceneLoad(std::string(name), mode, nullptr);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    FAIL_IF_V(!World::current(), nullptr, "LoadSceneAsync called with no engine running");
    if (!Exists(name)) {
        Unknown(name);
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
