// The touch controls' cost per frame: three fingers moving (stick, fire with look, a second look finger), and a tap
// whose touch runs every button's hit test; each beside the same frame without the controls (controls:0), and with
// the development log lines off (controls:2); and the player's controls reading them.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiButton.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "framework/DebugUtils.h"
#include "registration/RegisterGameTypes.h"
#include "hud/HUD.h"
#include "input/TouchScreenInput.h"
#include "player/Player.h"
#include "player/PlayerControls.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

struct Engine_ {
    explicit Engine_(bool logging = true) {
        DebugUtils::enableLogging = logging;
        static const bool registered = (RegisterGameTypes(), true);
        (void)registered;
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineLoop::Initialize();
        Engine::Screen::SetResolution(1024, 768);
    }
    ~Engine_() {
        Engine::EngineLoop::Shutdown();
        DebugUtils::enableLogging = true;
    }
};

Engine::SceneObject* Box(const char* name, Vector2 at) {
    Engine::SceneObject* object = Engine::SceneObject::Create(name);
    object->transform()->position(Vector3(at.x, at.y, 0));
    object->AddComponent<Engine::BoxCollider>()->size(Vector3(100, 40, 1));
    object->AddComponent<Engine::MeshRenderer>();
    return object;
}

// A local player and, when asked, its touch controls on a pixel-for-unit HUD camera.
void MakeWorld(bool withControls) {
    auto* players = Engine::SceneObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    Engine::EngineLoop::RunFrame();  // the registry makes the local record when it starts
    players->GetLocalPlayerInfo(0)->player = Engine::SceneObject::Create("Player")->AddComponent<Player>();
    if (!withControls) return;
    auto* camera = Engine::SceneObject::Create("HUDCamera")->AddComponent<Engine::Camera>();
    camera->transform()->position(Vector3(512, 384, -10));
    camera->orthographic = true;
    camera->orthographicSize = 384;
    Engine::SceneObject* hud = Engine::SceneObject::Create("HUD");
    hud->SetActive(false);
    auto* touch = hud->AddComponent<TouchScreenInput>();
    touch->_hudCamera = camera;
    touch->_shootButton = Box("Fire", {900, 100})->AddComponent<Engine::GuiButton>();
    touch->_reviveButton = Box("Revive", {900, 100})->AddComponent<Engine::GuiButton>();
    touch->_scoreTabButton = Box("ScoreTab", {512, 740});
    touch->_pauseButton = Box("Pause", {40, 740});
    touch->_weaponSwitcherButton = Box("Switcher", {800, 500});
    touch->_virtualMoveBase = Box("MoveBase", {150, 150});
    hud->SetActive(true);
}

// The world above with the player's controls on its object; `readTouch` gives the player the HUD holding them.
void MakeWorldWithPlayerControls(bool readTouch) {
    MakeWorld(true);
    PlayerManager* players = PlayerManager::instance();
    Player* player = players->GetLocalPlayer(0);
    player->playerInfo = players->GetAllPlayerInfos().front();
    if (readTouch) player->playerHUD = Engine::SceneObject::Find("HUD")->AddComponent<HUD>();
    player->sceneObject()->AddComponent<PlayerControls>();
}

void Queue(int finger, Vector2 at, Engine::TouchPhase phase) {
    Engine::Input::QueueTouch(Engine::Touch{finger, at, phase});
}

// Three fingers come down (stick, fire, look), then move a little each measured frame.
void RunThreeMovingFingers(benchmark::State& state) {
    Queue(1, {100, 100}, Engine::TouchPhase::Began);
    Queue(2, {900, 100}, Engine::TouchPhase::Began);
    Queue(3, {600, 300}, Engine::TouchPhase::Began);
    Engine::EngineLoop::RunFrame();
    float t = 0;
    for (auto _ : state) {
        t = t > 30 ? 0 : t + 1;
        Queue(1, {100 + t, 100 + t}, Engine::TouchPhase::Moved);
        Queue(2, {900 + t, 100}, Engine::TouchPhase::Moved);
        Queue(3, {600, 300 + t}, Engine::TouchPhase::Moved);
        Engine::EngineLoop::RunFrame();
    }
}

void ThreeMovingFingers(benchmark::State& state) {
    Engine_ engine(state.range(0) != 2);
    MakeWorld(state.range(0) != 0);
    RunThreeMovingFingers(state);
}
BENCHMARK(ThreeMovingFingers)->Arg(0)->Arg(1)->Arg(2)->ArgName("controls");

// Each iteration is two frames: the tap's touch comes down (every hit test runs) and lifts.
void ATapOnTheSwitcher(benchmark::State& state) {
    Engine_ engine(state.range(0) != 2);
    MakeWorld(state.range(0) != 0);
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) {
        Queue(5, {850, 500}, Engine::TouchPhase::Began);
        Engine::EngineLoop::RunFrame();
        Queue(5, {850, 500}, Engine::TouchPhase::Ended);
        Engine::EngineLoop::RunFrame();
    }
}
BENCHMARK(ATapOnTheSwitcher)->Arg(0)->Arg(1)->Arg(2)->ArgName("controls");

// The three moving fingers with the player's controls reading the touch controls (touch:1) or holding no HUD
// (touch:0).
void PlayerControlsReadingTouch(benchmark::State& state) {
    Engine_ engine(false);
    MakeWorldWithPlayerControls(state.range(0) != 0);
    RunThreeMovingFingers(state);
}
BENCHMARK(PlayerControlsReadingTouch)->Arg(0)->Arg(1)->ArgName("touch");

}  // namespace

BENCHMARK_MAIN();
