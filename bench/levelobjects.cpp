// The per-frame cost of a level's doors: open ones counting toward their close, with a visitor staying in each
// volume, one door with an actor standing in it against the same door with the actor beside it, and shut locked
// ones that hold their navigation node.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "registration/RegisterGameTypes.h"
#include "game/Door.h"
#include "game/LevelNodeBlocks.h"

namespace {

struct Engine_ {
    Engine_() {
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineLoop::Initialize(Engine::EngineSettings{});
    }
    ~Engine_() {
        Engine::EngineLoop::Shutdown();
        LevelNodeBlocks::Clear();
    }
};

Door* MakeDoor(const Engine::Vector3& at, bool locked) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Door");
    object->transform()->position(at);
    auto* volume = object->AddComponent<Engine::BoxCollider>();
    volume->size({3, 3, 3});
    volume->isTrigger(true);
    Door* door = object->AddComponent<Door>();
    door->isLocked = locked;
    return door;
}

// Frames of a level with doors spaced apart, each with a visitor inside; the figure is per door and frame.
void BM_DoorsWithVisitorsPerFrame(benchmark::State& state) {
    Engine_ engine;
    const int doors = static_cast<int>(state.range(0));
    std::vector<std::shared_ptr<int>> nodes;
    for (int i = 0; i < doors; ++i) nodes.push_back(std::make_shared<int>(i));
    LevelNodeBlocks::InstallGrid({[&nodes](const Engine::Vector3& at) {
                                      const std::shared_ptr<int>& node =
                                          nodes[static_cast<std::size_t>(at.x / 10) % nodes.size()];
                                      return LevelNodeBlocks::Node(node, reinterpret_cast<AINode*>(node.get()));
                                  },
                                  [](AINode&, bool) {}});
    for (int i = 0; i < doors; ++i) {
        const Engine::Vector3 at(static_cast<float>(i) * 10, 1, 0);
        MakeDoor(at, i % 2 == 1);
        Engine::SceneObject* visitor = Engine::SceneObject::Create("Visitor");
        visitor->transform()->position(at);
        visitor->AddComponent<Engine::SphereCollider>()->radius(0.4f);
        visitor->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    }
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    state.SetItemsProcessed(state.iterations() * doors);
}
BENCHMARK(BM_DoorsWithVisitorsPerFrame)->Arg(16)->Arg(64);

// One door and one actor (a character controller, as players and enemies are) standing in its volume (argument 1)
// or 5 m beside it (0, the anchor: the same frame without the trigger pair); the figure is per frame.
void BM_ADoorWithAnActorInItsVolumePerFrame(benchmark::State& state) {
    Engine_ engine;
    MakeDoor({0, 1, 0}, false);
    Engine::SceneObject* actor = Engine::SceneObject::Create("Actor");
    actor->transform()->position(state.range(0) != 0 ? Engine::Vector3(0.5f, 0, 0) : Engine::Vector3(5, 0, 0));
    auto* body = actor->AddComponent<Engine::CharacterController>();
    body->center({0, 1, 0});
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
}
BENCHMARK(BM_ADoorWithAnActorInItsVolumePerFrame)->Arg(1)->Arg(0);

// Open doors with nobody near, counting toward a close that never comes: the doors' own per-frame work, per door.
void BM_OpenDoorsCountingPerFrame(benchmark::State& state) {
    Engine_ engine;
    const int doors = static_cast<int>(state.range(0));
    for (int i = 0; i < doors; ++i) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Door");
        object->SetActive(false);
        Door* door = object->AddComponent<Door>();
        door->_minOpenTime = 1e9f;
        object->SetActive(true);
        door->Open(true);
    }
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    state.SetItemsProcessed(state.iterations() * doors);
}
BENCHMARK(BM_OpenDoorsCountingPerFrame)->Arg(64)->Arg(256);

// The record a door's lock makes when it closes or opens its node.
void BM_NodeBlockSetClosed(benchmark::State& state) {
    std::vector<LevelNodeBlocks::Node> nodes;
    std::vector<std::shared_ptr<int>> owners;
    for (int i = 0; i < 32; ++i) {
        owners.push_back(std::make_shared<int>(i));
        nodes.emplace_back(owners.back(), reinterpret_cast<AINode*>(owners.back().get()));
    }
    bool closed = false;
    std::size_t i = 0;
    for (auto _ : state) {
        LevelNodeBlocks::SetClosed(nodes[i++ % nodes.size()], closed = !closed);
    }
    benchmark::DoNotOptimize(LevelNodeBlocks::closedCount());
    LevelNodeBlocks::Clear();
}
BENCHMARK(BM_NodeBlockSetClosed);

}  // namespace
BENCHMARK_MAIN();
