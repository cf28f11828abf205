// The costs the player's per-frame and per-hit paths add: a camera's world-to-screen conversion, the receiver look-up
// from a limb, a hit through actor health, a frame of idle actor healths, four players moving by their controls and
// four players whose controls search for a target in their sights.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "registration/RegisterGameTypes.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/DamageReceiver.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"
#include "multiplayer/PlayerBot.h"
#include "player/Player.h"
#include "player/PlayerControls.h"
#include "player/PlayerMovement.h"

namespace {

void AddBox(const Engine::Vector3& position, const Engine::Vector3& size) {
    Engine::SceneObject* box = Engine::SceneObject::Create("Wall");
    box->layer(Engine::Layers::NameToLayer("World"));
    box->transform()->position(position);
    box->AddComponent<Engine::BoxCollider>()->size(size);
}

// A player driven by a bot brain that walks diagonally and turns, so it keeps meeting the walls.
PlayerBot* AddWalkingPlayer(const Engine::Vector3& position, float turn) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Player");
    object->transform()->position(position);
    auto* controller = object->AddComponent<Engine::CharacterController>();
    controller->center({0, 0.9f, 0});
    controller->radius(0.4f);
    controller->height(1.8f);
    object->AddComponent<Player>()->actorHealth = object->AddComponent<ActorHealth>();
    object->AddComponent<Actor>();
    auto* bot = object->AddComponent<PlayerBot>();
    bot->movement = {1, 1};
    bot->lookDelta = {turn, 0};
    object->AddComponent<PlayerControls>();
    object->AddComponent<PlayerMovement>();
    return bot;
}

// An actor with its health at the root and a limb five levels below it.
Engine::SceneObject* MakeActor(Engine::SceneObject** limb) {
    Engine::SceneObject* root = Engine::SceneObject::Create("Actor");
    root->SetActive(false);
    root->AddComponent<Actor>();
    root->AddComponent<ActorHealth>();
    root->SetActive(true);
    Engine::SceneObject* part = root;
    for (int i = 0; i < 5; ++i) {
        Engine::SceneObject* child = Engine::SceneObject::Create("Bone");
        child->transform()->SetParent(part->transform());
        part = child;
    }
    if (limb) *limb = part;
    return root;
}

void WorldToScreenPoint(benchmark::State& state) {
    Bench::GameEngine engine;
    auto* camera = Engine::SceneObject::Create("Camera")->AddComponent<Engine::Camera>();
    camera->transform()->SetPositionAndRotation({1, 2, 3}, Engine::Euler(10, 20, 0));
    Engine::Vector3 point{5, 1, 20};
    for (auto _ : state) {
        Engine::Vector3 screen = camera->WorldToScreenPoint(point);
        benchmark::DoNotOptimize(screen);
        point.x += 1e-6f;
    }
}
BENCHMARK(WorldToScreenPoint);

void ReceiverFromALimbFiveLevelsDown(benchmark::State& state) {
    Bench::GameEngine engine;
    Engine::SceneObject* limb = nullptr;
    MakeActor(&limb);
    for (auto _ : state) benchmark::DoNotOptimize(DamageReceiver::GetDamageReceiver(limb));
}
BENCHMARK(ReceiverFromALimbFiveLevelsDown);

void HitThroughActorHealth(benchmark::State& state) {
    Bench::GameEngine engine;
    auto* health = MakeActor(nullptr)->GetComponent<ActorHealth>();
    auto info = std::make_shared<DamageInfo>(nullptr, nullptr, 0.0f, Engine::Vector3(0), Engine::Vector3(0),
                                             Engine::Vector3(0, 0, 1), false, false, 0);
    for (auto _ : state) {
        info->damageAmount = 0.001f;
        health->InflictDamage(info);
        if (health->health < 1) health->health = 100;
    }
}
BENCHMARK(HitThroughActorHealth);

void FrameOfIdleActorHealths(benchmark::State& state) {
    Bench::GameEngine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) MakeActor(nullptr);
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    state.counters["per actor"] = benchmark::Counter(static_cast<double>(count),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(FrameOfIdleActorHealths)->Arg(100)->Unit(benchmark::kMicrosecond);



// One physics step (one frame of one fixed step) of four players moving by their controls in a walled room; the
// figure per player is the time per iteration divided by 4.
void FourPlayersMovingOneStep(benchmark::State& state) {
    RegisterGameTypes();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    Engine::EngineSettings settings;
    settings.frameTime = 0.02f;  // the fixed step, so each frame runs exactly one
    Engine::EngineLoop::Initialize(settings);
    AddBox({0, -0.5f, 0}, {20, 1, 20});
    AddBox({10, 1.5f, 0}, {0.5f, 3, 20});
    AddBox({-10, 1.5f, 0}, {0.5f, 3, 20});
    AddBox({0, 1.5f, 10}, {20, 3, 0.5f});
    AddBox({0, 1.5f, -10}, {20, 3, 0.5f});
    AddBox({3, 1.5f, 3}, {2, 3, 2});
    for (int i = 0; i < 4; ++i) AddWalkingPlayer({-6.0f + 4 * i, 0, -4}, 0.002f * (i + 1));
    for (int i = 0; i < 10; ++i) Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    state.SetItemsProcessed(state.iterations() * 4);
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(FourPlayersMovingOneStep)->Unit(benchmark::kMicrosecond);

// A frame of four standing players, each with an enemy ten metres ahead (Arg 1) or none (Arg 0): the difference is
// the controls' target search (every third frame: a kept target's cone and ray, or a sphere cast) and the assists.
void FourPlayersSeekingTargetsOneFrame(benchmark::State& state) {
    RegisterGameTypes();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    Engine::EngineSettings settings;
    settings.frameTime = 0.02f;
    Engine::EngineLoop::Initialize(settings);
    AddBox({0, -0.5f, 0}, {40, 1, 40});
    for (int i = 0; i < 4; ++i) {
        AddWalkingPlayer({-6.0f + 4 * i, 0, -4}, 0)->movement = {0, 0};  // standing, facing ahead
        if (state.range(0) == 0) continue;
        Engine::SceneObject* enemy = Engine::SceneObject::Create("Enemy");
        enemy->layer(Engine::Layers::NameToLayer("Monster"));
        enemy->transform()->position({-6.0f + 4 * i, 1.4f, 6});
        enemy->AddComponent<Engine::SphereCollider>()->radius(0.5f);
        enemy->AddComponent<Actor>();
    }
    for (int i = 0; i < 10; ++i) Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    state.SetItemsProcessed(state.iterations() * 4);
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(FourPlayersSeekingTargetsOneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
