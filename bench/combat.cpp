// The cost of one frame of combat: four players firing their ray weapons (one of them twelve rays a shot, with
// tracers) into a level of thirty actors, against the same frame with the triggers released.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/rendering/LineRenderer.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "registration/RegisterGameTypes.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/Tracer.h"
#include "player/Weapon.h"

namespace {

// Thirty actors with health and a body, in rows in front of the players, and a wall behind them.
void BuildLevel() {
    for (int i = 0; i < 30; ++i) {
        Engine::SceneObject* actor = Engine::SceneObject::Create("Enemy");
        actor->SetActive(false);
        actor->layer(LayerPresets::Monster());
        actor->transform()->position({static_cast<float>(i % 10) - 4.5f, 0, 8.0f + static_cast<float>(i / 10) * 3});
        actor->AddComponent<Engine::BoxCollider>();
        actor->AddComponent<Actor>();
        ActorHealth* health = actor->AddComponent<ActorHealth>();
        actor->SetActive(true);
        health->health = 1e9f;  // they stay standing for the whole run
    }
    Engine::SceneObject* wall = Engine::SceneObject::Create("Wall");
    wall->layer(LayerPresets::World());
    wall->transform()->position({0, 0, 20});
    wall->AddComponent<Engine::BoxCollider>()->size({40, 20, 1});
}

std::vector<Weapon*> ArmPlayers(bool withTracers) {
    Engine::SceneObject* tracer = Engine::SceneObject::CreateTemplate("Tracer");
    tracer->AddComponent<Engine::LineRenderer>();
    tracer->AddComponent<Tracer>();
    std::vector<Weapon*> weapons;
    for (int p = 0; p < 4; ++p) {
        Engine::SceneObject* player = Engine::SceneObject::Create("Player");
        player->transform()->position({static_cast<float>(p) - 1.5f, 0, 0});
        Actor* actor = player->AddComponent<Actor>();
        player->AddComponent<PlayerInventory>();
        player->AddComponent<Player>();
        Engine::SceneObject* object = Engine::SceneObject::Create("Gun");
        object->SetActive(false);
        object->transform()->SetParent(player->transform(), false);
        Weapon* weapon = object->AddComponent<Weapon>();
        weapon->_type = Weapon::WeaponType::Raycast;
        weapon->_raycastLayers = LayerPresets::WorldMask() | LayerPresets::MonsterMask();
        weapon->_rateOfFire = 0;
        weapon->_accuracyCone = 3;
        weapon->hasInfiniteAmmo = true;
        weapon->ammoCount = 1;
        if (withTracers) weapon->_tracerTemplate = tracer;
        if (p == 0) {
            weapon->_shotCount = 4;
            for (float x : {-0.2f, 0.0f, 0.2f}) {
                Engine::SceneObject* muzzle = Engine::SceneObject::Create("Muzzle");
                muzzle->transform()->SetParent(object->transform(), false);
                muzzle->transform()->localPosition({x, 0, 0.3f});
                weapon->_muzzlePositions.emplace_back(muzzle->transform());
            }
        }
        object->SetActive(true);
        weapon->Init(actor, false);
        weapons.push_back(weapon);
    }
    return weapons;
}

void Frame(benchmark::State& state, bool firing, bool withTracers) {
    Bench::GameEngine engine;
    GameTime::deltaTime();
    BuildLevel();
    std::vector<Weapon*> weapons = ArmPlayers(withTracers);
    for (int i = 0; i < 30; ++i)
        Engine::EngineLoop::RunFrame();  // past the first lock, with tracers at their steady count
    for (Weapon* weapon : weapons)
        weapon->isTriggerPulled = firing;
    for (int i = 0; i < 30; ++i)
        Engine::EngineLoop::RunFrame();
    for (auto _ : state)
        Engine::EngineLoop::RunFrame();
}

void FourPlayersFiringRayWeaponsAtThirtyActors(benchmark::State& state) { Frame(state, true, true); }
BENCHMARK(FourPlayersFiringRayWeaponsAtThirtyActors)->Unit(benchmark::kMicrosecond);

// The shots alone: the tracers' objects are most of the cost above.
void TheSameShotsWithoutTracers(benchmark::State& state) { Frame(state, true, false); }
BENCHMARK(TheSameShotsWithoutTracers)->Unit(benchmark::kMicrosecond);

void TheSameFrameWithTheTriggersReleased(benchmark::State& state) { Frame(state, false, true); }
BENCHMARK(TheSameFrameWithTheTriggersReleased)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
