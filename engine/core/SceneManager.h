// SceneManager: scenes registered by name and built by a function; loading them at the end of the frame, at once
// or over frames.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    // Builds a scene's objects; they are created in the scene being loaded and all woken when it returns.
    using Builder = std::function<void()>;

    // Registers (or replaces) the scene of that name. Registration lives for the engine it was made in: a new
    // engine starts from the scene files alone, so a stand-in scene does not shadow a file for the next one.
    static void Register(std::string name, Builder builder);
    static bool Exists(std::string_view name);

    // Loads the scene at the end of this frame. Single: every object not marked to survive is destroyed first.
    // An unknown name is logged and nothing happens.
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // As LoadScene, completing no sooner than the next frame (later when the engine's load frames say so, or while
    // the operation's allowSceneActivation is false). Null for an unknown name.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);

    static Scene GetActiveScene();

    // The first scene load of this engine that failed, and why, in one line: "the scene 'E1M1' could not be loaded:
    // Scenes/E1M1.json: ..." with the file's problem, or the name that is neither registered nor a file. Empty when
    // every load succeeded. For a run's report of why it failed.
    static const std::string& loadFailure();

    // After each load, once the new scene's objects have woken; also sent to every woken behaviour as
    // OnSceneLoaded. Listeners belong to the running engine.
    static Event<Scene, LoadSceneMode>& sceneLoaded();

    // Engine-internal: the builder of a registered scene, or null.
    static const Builder* FindBuilder(std::string_view name);
    // Engine-internal: forgets every registered scene and the load failure (the engine starting).
    static void ForgetRegistered();
};

}  // namespace Engine
