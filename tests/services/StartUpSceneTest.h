// The fixture of the start-up scene's tests: a fresh engine on the source tree's assets, a screen and safe area
// chosen before the game's own Boot scene file is loaded, and look-ups of the scene's objects by name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/math/Rect.h"
#include "engine/testing/EngineTest.h"
#include "registration/RegisterGameTypes.h"

class StartUpSceneTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();  // the scene it goes on to, the intro cutscene, is the game's
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
    }

    // Loads Scenes/Boot.json on a screen of the size, with the safe area when given (the whole screen otherwise),
    // and runs the frame that loads it: every object of the scene has woken, none has started.
    void LoadBoot(int width = 1920, int height = 1080, std::optional<Engine::Rect> safeArea = std::nullopt) {
        Engine::Screen::SetResolution(width, height);
        if (safeArea) Engine::Screen::safeArea(*safeArea);
        Engine::SceneManager::LoadScene("Boot");
        Step();
    }

    template <class T>
    static T* On(const std::string& objectPath) {
        Engine::SceneObject* object = Find(objectPath);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // An object by its path of names from a root, "Root/Child".
    static Engine::SceneObject* Find(const std::string& objectPath) {
        const auto slash = objectPath.find('/');
        Engine::SceneObject* root = Engine::SceneObject::Find(objectPath.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        Engine::Transform* child = root->transform()->Find(objectPath.substr(slash + 1));
        return child ? child->sceneObject() : nullptr;
    }

    static std::string Scene() { return Engine::SceneManager::GetActiveScene().name(); }
};
