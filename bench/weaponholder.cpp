// The cost of one frame of four players made from the player template, their weapon holders passing their bots'
// triggers to automatic rifles firing into thirty actors, against the same frame with the triggers released.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "registration/RegisterGameTypes.h"
#include "multiplayer/PlayerBot.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"

namespace {

// The engine with the project's own assets, where the player and weapon templates are.
struct Engine_ : Bench::GameEngine {
    Engine_() { Engine::Resources::SetRoot(std::filesystem::path(GAME_ASSETS_FOLDER)); }
};

Engine::SceneObject* Box(const char* name, Engine::Vector3 position, Engine::Vector3 size, int layer) {
    Engine::SceneObject* object = Engine::SceneObject::Create(name);
    object->layer(layer);
    object->transform()->position(position);
    object->AddComponent<Engine::BoxCollider>()->size(size);
    return object;
}

void BuildLevel() {
    Box("Floor", {0, -0.5f, 10}, {40, 1, 40}, LayerPresets::World());
    Box("Wall", {0, 0, 25}, {40, 20, 1}, LayerPresets::World());
    for (int i = 0; i < 30; ++i) {
        Engine::SceneObject* actor = Box("Enemy", {static_cast<float>(i % 10) - 4.5f, 1.5f, 8.0f + static_cast<float>(i / 10) * 3},
                                         {0.8f, 3, 0.8f}, LayerPresets::Monster());
        actor->AddComponent<Actor>();
        actor->AddComponent<ActorHealth>()->health = 1e9f;  // standing for the whole run
    }
}

// Four players from the template, each its own local player holding its rifle (automatic, inventory index 2).
// Empty when the template or its rifle is missing.
std::vector<PlayerBot*> SpawnPlayers() {
    std::vector<PlayerBot*> bots;
    Engine::SceneObject* playerTemplate = Engine::SceneFile::LoadTemplate("Players/Player");
    if (!playerTemplate) return bots;
    for (int p = 0; p < 4; ++p) {
        Engine::SceneObject* object = Engine::Instantiate(
            playerTemplate, Engine::Vector3{static_cast<float>(p) - 1.5f, 0, 0}, Engine::QuaternionIdentity);
        bots.push_back(object->AddComponent<PlayerBot>());
        auto record = std::make_shared<PlayerInfo>();
        record->isLocal = true;
        record->localPlayerIndex = p;
        record->playerObject = object;
        object->SendMessage("OnObjectSpawned", record, Engine::SendMessageOptions::DontRequireReceiver);
        PlayerInventory* inventory = object->GetComponent<PlayerInventory>();
        Weapon* rifle = inventory ? inventory->GetWeaponFromIndex(2) : nullptr;
        if (!rifle) return {};
        inventory->UnlockWeapon(rifle);
        inventory->SetAmmoCount(rifle, 1 << 30);
        object->GetComponent<PlayerWeapon>()->EquipWeapon(rifle);
    }
    return bots;
}

void Frame(benchmark::State& state, bool firing) {
    Engine_ engine;
    GameTime::deltaTime();
    BuildLevel();
    std::vector<PlayerBot*> bots = SpawnPlayers();
    if (bots.empty()) {
        state.SkipWithError("the player template or its rifle did not load");
        return;
    }
    for (int i = 0; i < 60; ++i)
        Engine::EngineLoop::RunFrame();  // the draw and the first-activation lock
    for (PlayerBot* bot : bots)
        bot->isTriggerPulled = firing;
    for (int i = 0; i < 30; ++i)
        Engine::EngineLoop::RunFrame();  // tracers at their steady count
    for (auto _ : state)
        Engine::EngineLoop::RunFrame();
}

// The holder alone: a hundred bare players (player, health, actor, inventory, holder and its held weapon), idle, so
// the frame is the holders' and weapons' own updates; the figure divided by 100 is one holder with its weapon.
void AHundredBareHoldersWithTheirWeapons(benchmark::State& state) {
    Engine_ engine;
    GameTime::deltaTime();
    Weapon* pistol = Engine::SceneObject::CreateTemplate("Pistol")->AddComponent<Weapon>();
    pistol->_type = Weapon::WeaponType::Raycast;
    for (int i = 0; i < 100; ++i) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Player");
        object->SetActive(false);
        Player* player = object->AddComponent<Player>();
        player->actorHealth = object->AddComponent<ActorHealth>();
        object->AddComponent<Actor>();
        PlayerInventory* inventory = object->AddComponent<PlayerInventory>();
        player->inventory = inventory;
        inventory->selectableWeapons.emplace_back(pistol);
        PlayerWeapon* holder = object->AddComponent<PlayerWeapon>();
        Engine::SceneObject* root = Engine::SceneObject::Create("WeaponModelRoot");
        root->transform()->SetParent(object->transform(), false);
        holder->_weaponModelRoot = root->transform();
        holder->_startingWeapon = pistol;
        object->SetActive(true);
    }
    for (int i = 0; i < 60; ++i)
        Engine::EngineLoop::RunFrame();
    for (auto _ : state)
        Engine::EngineLoop::RunFrame();
}
BENCHMARK(AHundredBareHoldersWithTheirWeapons)->Unit(benchmark::kMicrosecond);

void FourTemplatePlayersFiringRiflesThroughTheirHolders(benchmark::State& state) { Frame(state, true); }
BENCHMARK(FourTemplatePlayersFiringRiflesThroughTheirHolders)->Unit(benchmark::kMicrosecond);

void FourTemplatePlayersHoldingTheirRifles(benchmark::State& state) { Frame(state, false); }
BENCHMARK(FourTemplatePlayersHoldingTheirRifles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
