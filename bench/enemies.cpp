// One frame of thirty enemies thinking (their state machines over the brain base) and moving (rigid-body movers)
// against four players walking circles on a 20 x 20 navigation grid, with the level's alarm on so all of them hunt.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodeMapData.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemyWorld.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/LayerPresets.h"
#include "registration/RegisterGameTypes.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"

namespace {

using Engine::Vector3;

constexpr int Side = 20;
constexpr float Spacing = 3;
constexpr int SightCells = 5;  // a node sees the grid nodes within this many cells

void BM_ThirtyEnemiesAgainstFourPlayers(benchmark::State& state) {
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    RegisterGameTypes();
    Engine::EngineLoop::Initialize();
    Engine::Random::InitState(18);

    Bench::MakeOpenGrid(Side, Spacing, SightCells);

    std::vector<Engine::SceneObject*> players;
    for (int i = 0; i < 4; ++i) {
        Engine::SceneObject* p = Engine::SceneObject::Create("Player");
        p->layer(LayerPresets::Player());
        p->transform()->position(Vector3(15.0f + 10 * (i % 2), 0, 15.0f + 10 * (i / 2)));
        p->AddComponent<ActorHealth>()->godModeEnabled = true;
        p->AddComponent<Engine::CapsuleCollider>();
        p->AddComponent<Actor>();
        players.push_back(p);
    }
    EnemyWorld::SetPlayerObjectsLookup([&players] { return players; });
    EnemyWorld::SetAlarmLookup([] { return true; });

    for (int i = 0; i < 30; ++i) {
        Engine::SceneObject* e = Engine::SceneObject::Create("Enemy");
        e->layer(LayerPresets::Monster());
        e->transform()->position(Vector3(1.0f + (i % 6) * 10.5f, 0, 1.0f + (i / 6) * 12.0f));
        auto* body = e->AddComponent<Engine::Rigidbody>();
        body->isKinematic(true);
        body->useGravity(false);
        e->AddComponent<ActorHealth>()->godModeEnabled = true;
        e->AddComponent<Engine::CapsuleCollider>();
        e->AddComponent<Enemy>();
        e->AddComponent<EnemyMovement>()->_moveSpeed = 4;
        e->AddComponent<EnemyAI>();
    }

    int frame = 0;
    auto walk = [&] {
        ++frame;
        for (std::size_t i = 0; i < players.size(); ++i) {
            const float a = frame * 0.01f + static_cast<float>(i) * 1.57f;
            players[i]->transform()->position(Vector3(28 + 12 * std::cos(a), 0, 28 + 12 * std::sin(a)));
        }
        Engine::EngineLoop::RunFrame();
    };
    for (int i = 0; i < 120; ++i) walk();  // every enemy awake and hunting
    for (auto _ : state) walk();
    int hunting = 0;
    for (EnemyAI* brain : Engine::FindObjectsOfType<EnemyAI>())
        hunting += brain->stateMachine.state() != EnemyAI::State::Idle &&
                   brain->stateMachine.state() != EnemyAI::State::Deactivated;
    state.counters["hunting"] = hunting;
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_ThirtyEnemiesAgainstFourPlayers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
