// The fixture of the player character tests: a floor on the World layer and a player built whole (character
// controller, player, health, actor, controls, movement and a look pivot), driven by a bot brain or a stand-in pad.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/rendering/Camera.h"
#include "engine/testing/EngineTest.h"
#include "game/GameSession.h"
#include "input/Gamepad.h"
#include "input/IGamepadBackend.h"
#include "multiplayer/PlayerBot.h"
#include "player/Actor.h"
#include "player/CameraController.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerControls.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"

namespace Testing {

// A pad for local player 0 whose sticks and buttons a test sets; sticks read y toward the player.
class StandInPad : public IGamepadBackend {
public:
    Engine::Vector2 left{0, 0}, right{0, 0};
    std::string name = "Stand-in";
    Gamepad::GamepadType GetGamepadType(int) override { return Gamepad::GamepadType::Unknown; }
    std::string GetGamepadName(int) override { return name; }
    bool IsGamepadAvailable(int playerNumber) override { return playerNumber == 0; }
    Engine::Vector2 GetAnalogStick(Gamepad::AnalogStick stick, int) override {
        return stick == Gamepad::AnalogStick::LeftAnalog ? left : right;
    }
    bool GetButton(Gamepad::Button, int) override { return false; }
    bool GetButtonUp(Gamepad::Button, int) override { return false; }
    bool GetButtonDown(Gamepad::Button, int) override { return false; }
};

class PlayerTest : public Engine::Testing::EngineTest {
protected:
    // A floor 200 m square, its top at height 0.
    void MakeFloor() {
        Engine::SceneObject* floor = Engine::SceneObject::Create("Floor");
        floor->layer(Engine::Layers::NameToLayer("World"));
        floor->transform()->position({0, -0.5f, 0});
        floor->AddComponent<Engine::BoxCollider>()->size({200, 1, 200});
    }

    // A player at the position; `local` gives it local player 0's record, else it is a bot.
    Player* MakePlayer(Engine::Vector3 position, bool local) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Player");
        object->transform()->position(position);
        auto* controller = object->AddComponent<Engine::CharacterController>();
        controller->center({0, 0.9f, 0});
        controller->radius(0.4f);
        controller->height(1.8f);
        Player* player = object->AddComponent<Player>();
        player->actorHealth = object->AddComponent<ActorHealth>();
        object->AddComponent<Actor>();
        if (!local) bot = object->AddComponent<PlayerBot>();
        controls = object->AddComponent<PlayerControls>();
        Engine::SceneObject* pivot = Engine::SceneObject::Create("LookVector");
        pivot->transform()->SetParent(object->transform(), false);
        pivot->transform()->localPosition({0, 1.6f, 0});
        movement = object->AddComponent<PlayerMovement>();
        movement->lookVector(pivot->transform());
        auto record = std::make_shared<PlayerInfo>();
        record->isLocal = local;
        record->player = player;
        record->playerObject = object;
        player->playerInfo = record;
        return player;
    }

    // What a level holds for players made from the template: the shipped assets, a session, a floor, the main
    // camera and the camera controller that copies it for each player.
    void MakeTemplateLevel(GameSession*& session, CameraController*& cameras) {
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        MakeFloor();
        Engine::SceneObject* main = Engine::SceneObject::Create("Main Camera");
        main->tag(Engine::Camera::MainCameraTag);
        Engine::Camera* mainCamera = main->AddComponent<Engine::Camera>();
        Engine::SceneObject* cameraObject = Engine::SceneObject::Create("Cameras");
        cameraObject->SetActive(false);
        cameras = cameraObject->AddComponent<CameraController>();
        cameras->_mainCamera = mainCamera;
        cameraObject->SetActive(true);
    }

    // The local players of the session's mode, copies of "Players/Player" under a fresh registry, spawned for its
    // records as the registry does; the copies are added to `spawned`.
    void SpawnFromTemplate(GameSession& session, GameSession::GameMode mode,
                           const std::vector<Engine::Vector3>& positions, PlayerManager*& registry,
                           std::vector<Player*>& spawned) {
        session.gameMode = mode;
        session.numLocalPlayers = static_cast<int>(positions.size());
        registry = Engine::SceneObject::Create("Players")->AddComponent<PlayerManager>();
        Step();
        const Engine::SceneObject* original = Engine::SceneFile::LoadTemplate("Players/Player");
        ASSERT_NE(original, nullptr);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            Engine::SceneObject* copy =
                Engine::Instantiate(original, positions[i], Engine::QuaternionIdentity, registry->transform());
            copy->SetActive(true);
            copy->SendMessage("OnObjectSpawned", registry->GetLocalPlayerInfo(static_cast<int>(i)));
            spawned.push_back(copy->GetComponent<Player>());
        }
        Step();
    }

    // Whole frames of the simulated clock for that long.
    void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds * 60))); }

    StandInPad& UsePad() {
        pad = std::make_shared<StandInPad>();
        Gamepad::RegisterBackend(pad);
        return *pad;
    }

    // Degrees the body turned about its up axis, -180 to 180.
    float Yaw(const Player* player) const {
        float yaw = player->transform()->eulerAngles().y;
        return yaw > 180 ? yaw - 360 : yaw;
    }

    std::shared_ptr<StandInPad> pad;
    PlayerBot* bot = nullptr;
    PlayerControls* controls = nullptr;
    PlayerMovement* movement = nullptr;
};

}  // namespace Testing
