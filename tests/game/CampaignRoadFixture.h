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
#include "framework/SaveGameManager.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "menus/Menu.h"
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
    // A new game at the named level, as the level select (and the runner's --level) starts one: the slot emptied,
    // the session set up for the kind of game, and that level loaded in place of the episode's first (the tutorial).
    static void StartNewGameAt(const std::string& level, bool coop = false,
                               GameSession::Difficulty difficulty = GameSession::Difficulty::Medium, int slot = 0) {
        SaveGameManager* saves = SaveGameManager::instance();
        GameSession* session = GameSession::instance();
        GameStarter* starter = Starter();
        if (!saves || !session || !starter) return;
        saves->SelectSlot(coop, slot);
        if (coop ? static_cast<bool>(saves->GetMultiplayerSaveGame(slot))
                 : static_cast<bool>(saves->GetSingleplayerSaveGame(slot)))
            saves->Clear(coop, slot);
        if (coop)
            session->SetupSessionForCoop(difficulty);
        else
            session->SetupSessionForSinglePlayer(difficulty);
        starter->playingCoop = coop;
        starter->LoadLevel(level);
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

    // Steps until the match is in the state in the scene and every menu change (the loading screen's backdrop
    // fading away) has ended; false after the frames run out.
    bool StepUntil(GameController::State state, const std::string& scene, int frames = 600, bool settle = true) {
        for (int i = 0; i < frames; ++i) {
            if (GameController::hasInstance() && State() == state && Scene() == scene && (!settle || MenusSettled()))
                return true;
            Step();
        }
        return false;
    }
    static bool MenusSettled() {
        bool settled = true;
        if (const MenuManagerFactory* factory = MenuManagerFactory::instance())
            factory->ForEachMenuManager([&settled](MenuManager& manager) { settled &= !manager.isChanging(); });
        return settled;
    }
};
