// One frame of thirty enemies thinking (their state machines over the brain base) and moving (rigid-body movers)
// against four players walking circles on a 20 x 20 navigation grid, with the level's alarm on so all of them hunt;
// and one enemy's fine sight of a player past its own body and parts.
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
#include "engine/physics/BoxCollider.h"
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
// The walk's circle and the enemies' rows below are written as plain positions, not derived from
// these constants, so a change of Side or Spacing has to be matched there by hand.
constexpr int SightCells = 5;  // a node sees the grid nodes within this many cells

void BM_ThirtyEnemiesAgainstFourPlayers(benchmark::State& state) {
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    RegisterGameTypes();
    Engine::EngineLoop::Initialize();
    // A fixed seed gives the random draws the same start in each run, so that figures can be
    // compared.
    Engine::Random::InitState(18);

    Bench::MakeOpenGrid(Side, Spacing, SightCells);

    std::vector<Engine::SceneObject*> players;
    for (int i = 0; i < 4; ++i) {
        Engine::SceneObject* p = Engine::SceneObject::Create("Player");
        p->layer(LayerPresets::Player());
        // i % 2 picks the column and i / 2 the row, so the four start at (15, 15), (25, 15), (15,
        // 25) and (25, 25). The first walk() overwrites these places.
        p->transform()->position(Vector3(15.0f + 10 * (i % 2), 0, 15.0f + 10 * (i / 2)));
        p->AddComponent<ActorHealth>()->godModeEnabled = true;
        p->AddComponent<Engine::CapsuleCollider>();
        p->AddComponent<Actor>();
        players.push_back(p);
    }
    // The lambda holds the vector by reference and hands back a copy at each call, so the vector
    // has to outlive the frames run here.
    EnemyWorld::SetPlayerObjectsLookup([&players] { return players; });
    EnemyWorld::SetAlarmLookup([] { return true; });

    for (int i = 0; i < 30; ++i) {
        Engine::SceneObject* e = Engine::SceneObject::Create("Enemy");
        e->layer(LayerPresets::Monster());
        // Six columns 10.5 apart and five rows 12 apart: enemy 0 stands at (1, 1) and enemy 29, in
        // column 5 and row 4, at (53.5, 49).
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
    // The frame count runs on from the warm-up into the timed loop, so the players never jump
    // between the two.
    auto walk = [&] {
        ++frame;
        for (std::size_t i = 0; i < players.size(); ++i) {
            // Each frame turns a player by 0.01 radians, about 628 frames to a circle, and 1.57
            // keeps the four a quarter turn apart.
            const float a = frame * 0.01f + static_cast<float>(i) * 1.57f;
            // Centre 28 and radius 12 keep both coordinates between 16 and 40, amid the enemies'
            // rows; a step is about 0.12 units.
            players[i]->transform()->position(Vector3(28 + 12 * std::cos(a), 0, 28 + 12 * std::sin(a)));
        }
        // The players move first, so the enemies think about this frame's positions. The four
        // moves are timed along with the frame.
        Engine::EngineLoop::RunFrame();
    };
    for (int i = 0; i < 120; ++i) walk();  // every enemy awake and hunting
    for (auto _ : state) walk();
    // Counted once after the timing and before Shutdown, while the brains can still be found. It
    // is a check on the load: a figure under 30 means that some enemies were idle or deactivated
    // at the end.
    int hunting = 0;
    for (EnemyAI* brain : Engine::FindObjectsOfType<EnemyAI>())
        hunting += brain->stateMachine.state() != EnemyAI::State::Idle &&
                   brain->stateMachine.state() != EnemyAI::State::Deactivated;
    state.counters["hunting"] = hunting;
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_ThirtyEnemiesAgainstFourPlayers)->Unit(benchmark::kMicrosecond);

// The brain base's fine sight, reached through a member pointer.
struct SightOf : AIBase {
    // Naming the member through SightOf satisfies the access rule for protected members. The
    // pointer's type still belongs to the base that declares it, so it can be applied to any
    // brain, and no SightOf is ever made.
    static bool Of(const AIBase& brain) { return (brain.*&SightOf::HasFineLineOfSight)(); }
};

// A gunless enemy with a body and three parts on the ray to a player 15 m away, among sixty other colliders.
void BM_FineLineOfSightPastOwnParts(benchmark::State& state) {
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    RegisterGameTypes();
    Engine::EngineLoop::Initialize();
    for (int i = 0; i < 60; ++i) {
        Engine::SceneObject* crate = Engine::SceneObject::Create("Crate");
        crate->layer(LayerPresets::Prop());
        // Ten columns and six rows, from (0, 4) to (27, 19) in x and z. The player stands at z =
        // 0, so the crates' centres stay at least 4 units to the side of the line along x.
        crate->transform()->position(Vector3(static_cast<float>(i % 10) * 3, 0.5f, 4.0f + static_cast<float>(i / 10) * 3));
        crate->AddComponent<Engine::BoxCollider>();
    }
    Engine::SceneObject* player = Engine::SceneObject::Create("Player");
    player->layer(LayerPresets::Player());
    player->transform()->position(Vector3(15, 0, 0));
    player->AddComponent<ActorHealth>();
    player->AddComponent<Engine::CapsuleCollider>();
    Actor* target = player->AddComponent<Actor>();
    Engine::SceneObject* e = Engine::SceneObject::Create("Enemy");
    e->layer(LayerPresets::Monster());
    e->AddComponent<ActorHealth>();
    e->AddComponent<Engine::CapsuleCollider>();
    e->AddComponent<Enemy>();
    e->AddComponent<EnemyMovement>();
    EnemyAI* brain = e->AddComponent<EnemyAI>();
    for (int i = 0; i < 3; ++i) {
        Engine::SceneObject* part = Engine::SceneObject::Create("Part");
        part->layer(LayerPresets::Monster());
        part->transform()->SetParent(e->transform(), false);
        // The parts sit at x = 0.6, 1.0 and 1.4. At 0.3 wide they leave gaps of 0.1, so the ray
        // meets three separate boxes and not one.
        part->transform()->localPosition(Vector3(0.6f + 0.4f * static_cast<float>(i), 0.6f, 0));
        part->AddComponent<Engine::BoxCollider>()->size(Vector3(0.3f, 0.3f, 0.3f));
    }
    Engine::EngineLoop::RunFrame();
    // Set after the frame, so nothing the brain does in that frame can replace it. No further
    // frame runs, which keeps the scene still while sight is timed.
    brain->currentTarget = target;
    int seen = 0;
    for (auto _ : state) {
        const bool sees = SightOf::Of(*brain);
        seen += sees;
        benchmark::DoNotOptimize(sees);
    }
    // kAvgIterations divides the sum by the iterations: 1 means the player was seen at every call,
    // 0 at none.
    state.counters["seen"] = benchmark::Counter(seen, benchmark::Counter::kAvgIterations);
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_FineLineOfSightPastOwnParts);

}  // namespace

BENCHMARK_MAIN();
