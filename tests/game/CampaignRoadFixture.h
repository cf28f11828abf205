// The fixture of the campaign road on the sample scenes: the title scene from its file, its menus, and helpers to
// start a game and step until the match reaches a state.
#pragma once

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/GameController.h"
#include "game/GameStarter.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "tests/game/GameFlowTest.h"

class CampaignRoadTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        Engine::SceneManager::LoadScene("MainMenu");
        Step(2);
    }

    static MenuManager* Manager(int index) {
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        return factory ? factory->GetMenuManager(index) : nullptr;
    }
    static GameStarter* Starter(int index = 0) {
        MenuManager* manager = Manager(index);
        return manager ? manager->gameStarter.get() : nullptr;
    }
    static std::string Scene() { return Engine::SceneManager::GetActiveScene().name(); }
    static GameController::State State() {
        const GameController* controller = GameController::instance();
        return controller ? controller->state() : GameController::State::Initialising;
    }

    // Trigger volumes (the level exit's) feel only bodies: a small kinematic one for an object that has no collider.
    static void GiveBody(Engine::SceneObject* object) {
        if (object->GetComponent<Engine::Collider>()) return;
        object->AddComponent<Engine::SphereCollider>()->radius(0.4f);
        object->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    }

    // Steps until the match is in the state in the scene; false after the frames run out.
    bool StepUntil(GameController::State state, const std::string& scene, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (GameController::hasInstance() && State() == state && Scene() == scene) return true;
            Step();
        }
        return false;
    }
};
