// The level's paths as the bots use them: the level manager building its three paths on the sample level E1M1
// (done at each reset and at the alarm), a bot's ask for the current path (every frame of every bot), and an
// actor's closest node from its cache while it stands still and searched again as it walks.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchSetUp.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "multiplayer/PlayerBot.h"
#include "player/Actor.h"

namespace {

// A fresh engine with "E1M1" loaded, its level manager reset and its match controller held in Playing.
struct PlayedLevel {
    PlayedLevel() {
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineSettings settings;
        settings.assetsFolder = std::filesystem::path(GAME_ASSETS_FOLDER);
        Engine::EngineLoop::Initialize(settings);
        Engine::SceneManager::LoadScene("E1M1");
        for (int i = 0; i < 2; ++i) Engine::EngineLoop::RunFrame();
        level = LevelManager::instance();
        GameController* controller = GameController::instance();
        if (!level || !controller || !controller->stateMachine) return;
        controller->stateMachine->enabled = false;
        controller->stateMachine->state(GameController::State::Playing);
        level->Reset();
    }
    ~PlayedLevel() { Engine::EngineLoop::Shutdown(); }
    LevelManager* level = nullptr;
};

void BM_FindPathsOnE1M1(benchmark::State& state) {
    PlayedLevel played;
    if (!played.level || !played.level->pathToEndSwitch()) {
        state.SkipWithError("E1M1 did not give its paths");
        return;
    }
    for (auto _ : state) {
        played.level->FindPaths();
        benchmark::DoNotOptimize(played.level->pathToLevelExit());
    }
}
BENCHMARK(BM_FindPathsOnE1M1)->Unit(benchmark::kMicrosecond);

void BM_BotAsksTheCurrentPath(benchmark::State& state) {
    PlayedLevel played;
    if (!PlayerBot::GetCurrentPath()) {
        state.SkipWithError("no current path in play");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(PlayerBot::GetCurrentPath());
}
BENCHMARK(BM_BotAsksTheCurrentPath);

// An actor on a 32 x 32 open grid: range(0) = 0 stands still (the cache answers), 1 walks (a search each call).
void BM_ActorClosestNode(benchmark::State& state) {
    Bench::GameEngine engine;
    Bench::MakeOpenGrid(32, 3, 6);
    Actor* actor = Engine::SceneObject::Create("Walker")->AddComponent<Actor>();
    Engine::Transform* at = actor->transform();
    at->position({45, 0, 45});
    const bool walking = state.range(0) != 0;
    float x = 0;
    for (auto _ : state) {
        if (walking) {
            x = x > 90 ? 0 : x + 0.1f;
            at->position({x, 0, 45});
        }
        benchmark::DoNotOptimize(actor->GetClosestNode());
    }
}
BENCHMARK(BM_ActorClosestNode)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
