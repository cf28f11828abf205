// Actor sounds, hit effects and kill counting: a frame of thirty moving enemies' sound loops against the same
// frame without them, a further pellet of a shot that already reacted this frame, and one enemy kill counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMovement.h"
#include "registration/RegisterGameTypes.h"
#include "game/GameSession.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "player/Actor.h"
#include "player/ActorEffects.h"
#include "player/ActorHealth.h"
#include "player/ActorSound.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"

namespace {

using Engine::Vector3;

constexpr int Enemies = 30;

void StartEngine() {
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    RegisterGameTypes();
    Engine::EngineLoop::Initialize();
    Engine::Random::InitState(19);
}

// state.range(0): 1 with an ActorSound on every enemy, 0 without; the difference is the sounds' cost.
void BM_ThirtyEnemySoundLoopsAFrame(benchmark::State& state) {
    StartEngine();
    Engine::SceneObject::Create("Split audio")->AddComponent<MultiAudioManager>();
    auto loop = std::make_unique<Engine::AudioClip>("Hover loop", 2.0f);
    for (int i = 0; i < Enemies; ++i) {
        Engine::SceneObject* enemy = Engine::SceneObject::Create("Enemy");
        enemy->transform()->position(Vector3(static_cast<float>(i) * 2, 0, 0));
        enemy->SetActive(false);
        enemy->AddComponent<Actor>();
        enemy->AddComponent<MultiAudioSource>();
        auto* movement = enemy->AddComponent<EnemyMovement>();
        movement->velocity = Vector3(0, 0, static_cast<float>(i % 7));
        if (state.range(0) != 0) enemy->AddComponent<ActorSound>()->_movingSoundLoop = loop.get();
        enemy->SetActive(true);
    }
    for (int i = 0; i < 10; ++i) Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    state.counters["sounds"] = static_cast<double>(Engine::FindObjectsOfType<ActorSound>().size());
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_ThirtyEnemySoundLoopsAFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The pellets after the first in one frame: the per-frame limit turns each away.
void BM_AnotherPelletInTheSameFrame(benchmark::State& state) {
    StartEngine();
    Engine::SceneObject* decal = Engine::SceneObject::CreateTemplate("Decal");
    Engine::SceneObject* actor = Engine::SceneObject::Create("Hit actor");
    auto* effects = actor->AddComponent<ActorEffects>();
    effects->_hitSplatDecals.push_back(decal);
    Engine::EngineLoop::RunFrame();
    const auto hit = std::make_shared<DamageInfo>(nullptr, nullptr, 5.0f, Vector3(0, 1, -5), Vector3(0, 1, 0),
                                                  Vector3(0, 0, 1), false, false, 0);
    actor->SendMessage("OnDamageInflicted", hit);
    for (auto _ : state) actor->SendMessage("OnDamageInflicted", hit);
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_AnotherPelletInTheSameFrame)->Unit(benchmark::kNanosecond);

// One enemy kill by a player with a HUD and a score entry: combo, multi-kill and their texts.
void BM_AnEnemyKillCounted(benchmark::State& state) {
    StartEngine();
    Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
    auto* scores = Engine::SceneObject::Create("Scores")->AddComponent<ScoreController>();
    Engine::SceneObject* object = Engine::SceneObject::Create("Player");
    object->AddComponent<Actor>();
    auto* player = object->AddComponent<Player>();
    player->actorHealth = object->AddComponent<ActorHealth>();
    player->playerHUD = Engine::SceneObject::Create("HUD")->AddComponent<HUD>();
    auto info = std::make_shared<PlayerInfo>();
    info->isLocal = true;
    info->player = player;
    player->playerInfo = info;
    scores->PlayerJoined(info);
    Enemy* enemy = Engine::SceneObject::Create("Enemy")->AddComponent<Enemy>();
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) object->SendMessage("OnKilledActor", static_cast<Actor*>(enemy));
    state.counters["combo"] = player->comboCounter;
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_AnEnemyKillCounted)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
