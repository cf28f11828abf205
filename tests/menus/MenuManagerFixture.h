// The fixture of the menu tests: the game's types, the source tree's assets, and helpers that place the game's menu
// manager template, find its menus by name and record the changes of the shown menu.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/PublisherKit.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "tests/game/GameFlowTest.h"

class MenuManagerFixture : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        MenuManager::menuChanged = [this](const MenuManager&, const Menu* from, const Menu* to) {
            changes.push_back(Name(from) + " -> " + Name(to));
        };
    }
    void TearDown() override {
        MenuManager::menuChanged = nullptr;
        GameFlowTest::TearDown();
    }

    static std::string Name(const Menu* menu) { return menu ? menu->sceneObject()->name() : "none"; }

    // The game's manager template placed in the scene on its own, as a scene without a factory holds it.
    MenuManager* PlaceManager() {
        Engine::SceneObject* copy = Engine::Instantiate(Engine::SceneFile::LoadTemplate("Menus/MenuManager"));
        MenuManager* manager = copy ? copy->GetComponent<MenuManager>() : nullptr;
        if (!manager)
            for (const auto& entry : log().entries()) ADD_FAILURE() << "the template did not load: " << entry.text;
        return manager;
    }

    // A menu of the manager by its object's path below the manager ("ScoreMenu", "Dialog/DialogMenu").
    static Menu* MenuOf(const MenuManager& manager, const std::string& path) {
        Engine::SceneObject* found = ObjectOf(manager, path);
        return found ? found->GetComponent<Menu>() : nullptr;
    }
    static Engine::SceneObject* ObjectOf(const MenuManager& manager, const std::string& path) {
        Engine::Transform* at = manager.transform();
        std::size_t start = 0;
        while (at && start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            at = at->Find(std::string_view(path).substr(start, end - start));
            start = end + 1;
        }
        return at ? at->sceneObject() : nullptr;
    }

    // The icon sizes the service kit was asked for, oldest first, as its stand-in recorded the calls.
    static std::vector<std::string> IconSizes() {
        std::vector<std::string> sizes;
        for (const auto& call : Engine::AndroidJava::CallsOf(Engine::PublisherKit::ClassName, "setIconSize")) {
            const int* size = call.arguments.empty() ? nullptr : std::get_if<int>(&call.arguments[0]);
            sizes.push_back(!size ? "?" : *size == 2 ? "Large" : *size == 1 ? "Small" : "?");
        }
        return sizes;
    }

    // Frames of real time: the backdrop's fades run on it, whatever the time scale.
    void StepRealSeconds(float seconds, float frame = 1.0f / 60.0f) {
        for (float t = 0; t < seconds - 1e-4f; t += frame) StepSeconds(frame);
    }

    std::vector<std::string> changes;  // "from -> to", by object names
};
