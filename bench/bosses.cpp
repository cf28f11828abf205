// One frame of twenty turrets tracking four players with their lasers and line-of-sight rays on a 20 x 20 grid,
// and one frame of the final boss spinning, easing its bar and counting the enemies its wave cap allows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodeMapData.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyWorld.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/rendering/LineRenderer.h"
#include "framework/LayerPresets.h"
#include "registration/RegisterGameTypes.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"

namespace {

using Engine::Vector3;

// Both benchmarks share one level: MakeLevel starts the engine, lays the grid and places four
// players, and Walk moves those players and runs one frame. Each benchmark adds its own enemies,
// runs Walk untimed first, then times it with the frame counter carried on, so the players do not
// jump. MakeLevel has no closing counterpart, so each benchmark shuts the engine down itself,
// after reading its last values.
constexpr int Side = 20;
constexpr float Spacing = 3;

std::vector<Engine::SceneObject*> MakeLevel() {
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    RegisterGameTypes();
    Engine::EngineLoop::Initialize();
    // A fixed seed, so that runs draw the same random numbers.
    Engine::Random::InitState(20);
    // Nodes lie from 0 to 57 on both axes. Sight as wide as the grid makes each of the 400 nodes
    // see the other 399.
    Bench::MakeOpenGrid(Side, Spacing, Side);
    std::vector<Engine::SceneObject*> players;
    for (int i = 0; i < 4; ++i) {
        Engine::SceneObject* p = Engine::SceneObject::Create("Player");
        p->layer(LayerPresets::Player());
        p->transform()->position(Vector3(20.0f + 10 * (i % 2), 0, 20.0f + 10 * (i / 2)));
        p->AddComponent<ActorHealth>()->godModeEnabled = true;
        p->AddComponent<Engine::CapsuleCollider>()->center(Vector3(0, 1, 0));
        p->AddComponent<Actor>();
        players.push_back(p);
    }
    // The lambda keeps its own copy of the list, so the lookup goes on working after this function
    // has returned.
    EnemyWorld::SetPlayerObjectsLookup([players] { return players; });
    return players;
}

void Walk(const std::vector<Engine::SceneObject*>& players, int frame) {
    for (std::size_t i = 0; i < players.size(); ++i) {
        // The players circle (28, 28) at radius 12, about a quarter turn apart, so they stay
        // between 16 and 40, inside the grid. At 0.01 radians a frame a round takes some 628
        // frames. They are moved before the frame runs, so it sees the new places.
        const float a = frame * 0.01f + static_cast<float>(i) * 1.57f;
        players[i]->transform()->position(Vector3(28 + 12 * std::cos(a), 0, 28 + 12 * std::sin(a)));
    }
    Engine::EngineLoop::RunFrame();
}

void BM_TwentyTurretsTrackingFourPlayers(benchmark::State& state) {
    const auto players = MakeLevel();
    for (int i = 0; i < 20; ++i) {
        Engine::SceneObject* t = Engine::SceneObject::Create("Turret");
        t->SetActive(false);
        t->layer(LayerPresets::Monster());
        // Five columns 13 apart and four rows 15 apart: turret 7 stands at x = 27.5, z = 16.5.
        t->transform()->position(Vector3(1.5f + (i % 5) * 13.0f, 0, 1.5f + (i / 5) * 15.0f));
        t->AddComponent<ActorHealth>()->godModeEnabled = true;
        t->AddComponent<Engine::BoxCollider>();
        t->AddComponent<Enemy>();
        Engine::SceneObject* bearing = Engine::SceneObject::Create("Bearing");
        bearing->transform()->SetParent(t->transform(), false);
        // One unit up, level with the centre of the players' capsules.
        bearing->transform()->localPosition(Vector3(0, 1, 0));
        Turret* turret = t->AddComponent<Turret>();
        turret->_bearingJoint = bearing->transform();
        turret->_laserSight = bearing->AddComponent<Engine::LineRenderer>();
        turret->_laserSightLayerMask = LayerPresets::PlayerMask() | LayerPresets::WorldMask();
        // Activated only now that the joint, laser and mask are set.
        t->SetActive(true);
    }
    int frame = 0;
    for (int i = 0; i < 240; ++i) Walk(players, ++frame);  // every turret open and tracking
    for (auto _ : state) Walk(players, ++frame);
    int tracking = 0;
    // Adds one for each turret still active, so a result below 20 shows that the timed frames did
    // less tracking than the benchmark's name says.
    for (Turret* turret : Engine::FindObjectsOfType<Turret>()) tracking += turret->state() == Turret::State::Active;
    state.counters["tracking"] = tracking;
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_TwentyTurretsTrackingFourPlayers)->Unit(benchmark::kMicrosecond);

void BM_BossFrameWithThirtyEnemiesCounted(benchmark::State& state) {
    const auto players = MakeLevel();
    for (int i = 0; i < 30; ++i) {
        Engine::SceneObject* e = Engine::SceneObject::Create("Enemy");
        // Six columns and five rows: enemy 8 stands at x = 22, z = 13.
        e->transform()->position(Vector3(1.0f + (i % 6) * 10.5f, 0, 1.0f + (i / 6) * 12.0f));
        e->AddComponent<ActorHealth>();
        e->AddComponent<Enemy>();
    }
    Engine::SceneObject* object = Engine::SceneObject::Create("Server");
    Engine::SceneObject* shell = Engine::SceneObject::Create("Shell");
    shell->transform()->SetParent(object->transform(), false);
    ServerBoss* boss = object->AddComponent<ServerBoss>();
    // Set before the first frame runs, as the boss's object is active from the start.
    boss->_shellPiece = shell->transform();
    int frame = 0;
    Walk(players, ++frame);
    boss->StartServerUp(players[0]);
    int counted = 0;
    for (auto _ : state) {
        Walk(players, ++frame);
        // Called on top of the frame, so the time includes one explicit count per iteration.
        counted = boss->CountEnemies();
        benchmark::DoNotOptimize(counted);
    }
    state.counters["counted"] = counted;
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_BossFrameWithThirtyEnemiesCounted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
