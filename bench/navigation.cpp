// The navigation grid's costs: baking the 40 x 40 grid of a walled level of rooms, doorways, pillars, crates, a
// ramp and low ceilings, a cost-to-goal path toward one end node on it, and the look-ups brains make each step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "framework/LayerPresets.h"
#include "registration/RegisterGameTypes.h"

namespace {

using Engine::Random;
using Engine::Vector3;

constexpr int Side = 40;       // cells along x and z
constexpr float Spacing = 3;    // metres between cell centres
constexpr float Extent = (Side - 1) * Spacing;  // the last cell point along x and z: 117 m

struct Engine_ {
    Engine_() {
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        RegisterGameTypes();
        Engine::EngineLoop::Initialize();
        Random::InitState(18);
    }
    ~Engine_() { Engine::EngineLoop::Shutdown(); }
};

void Box(const Vector3& centre, const Vector3& size, int layer,
         const Engine::Quaternion& rotation = Engine::QuaternionIdentity) {
    Engine::SceneObject* o = Engine::SceneObject::Create("level");
    o->layer(layer);
    o->transform()->SetPositionAndRotation(centre, rotation);
    o->AddComponent<Engine::BoxCollider>()->size(size);
}

// A wall along x (alongX) or z at `at`, from 0 to Extent, with two 6 m doorways in each 30 m room it bounds.
void WallWithDoorways(bool alongX, float at) {
    const int world = LayerPresets::World();
    for (int room = 0; room < 4; ++room) {
        const float start = room * 30.0f - 1.5f;
        // Segments [start, start + 6], [start + 12, start + 21], [start + 27, start + 30]: doorways at 6-12 and 21-27.
        const float segments[3][2] = {{start, start + 6}, {start + 12, start + 21}, {start + 27, start + 30}};
        for (const auto& s : segments) {
            const float middle = (s[0] + s[1]) * 0.5f;
            const float length = s[1] - s[0];
            if (alongX) Box({middle, 3, at}, {length, 6, 1}, world);
            else Box({at, 3, middle}, {1, 6, length}, world);
        }
    }
}

// A level of 4 x 4 rooms of 30 m, like the campaign's first level in size and clutter.
void MakeLevel() {
    const int world = LayerPresets::World();
    const int prop = LayerPresets::Prop();
    const float middle = Extent * 0.5f;
    const float span = Extent + 6;
    Box({middle, -0.5f, middle}, {span, 1, span}, world);
    Box({-2, 3, middle}, {1, 6, span}, world);
    Box({Extent + 2, 3, middle}, {1, 6, span}, world);
    Box({middle, 3, -2}, {span, 6, 1}, world);
    Box({middle, 3, Extent + 2}, {span, 6, 1}, world);
    for (int k = 1; k < 4; ++k) {
        WallWithDoorways(true, k * 30.0f - 1.5f);
        WallWithDoorways(false, k * 30.0f - 1.5f);
    }
    for (int i = 0; i < 40; ++i)
        Box({Random::Range(2.0f, Extent - 2), 2.5f, Random::Range(2.0f, Extent - 2)}, {1, 5, 1}, world);
    for (int i = 0; i < 60; ++i) {
        const float size = Random::Range(0.8f, 2.0f);
        Box({Random::Range(2.0f, Extent - 2), size * 0.5f, Random::Range(2.0f, Extent - 2)}, {size, size, size}, prop,
            Engine::AngleAxis(Random::Range(0.0f, 90.0f), {0, 1, 0}));
    }
    // Low ceilings over two corridors and a ramp up to a ledge.
    Box({15, 4.5f, 45}, {20, 1, 8}, world);
    Box({75, 4.5f, 105}, {8, 1, 20}, world);
    Box({100, 1.5f, 20}, {12, 1, 4}, world, Engine::AngleAxis(20, {0, 0, 1}));
}

// One engine and one level for the whole program: its bake takes tens of seconds.
struct Level {
    Engine_ engine;
    AINodeMap* map = nullptr;
    Level() {
        MakeLevel();
        map = Engine::SceneObject::Create("AINodeMap")->AddComponent<AINodeMap>();
        map->width(Side);
        map->length(Side);
        map->spacing(Spacing);
    }
};

// The level, baked once unless a benchmark bakes it itself.
AINodeMap& TheMap(bool bake = true) {
    static Level level;
    if (bake && level.map->nodes().empty()) level.map->Bake();
    return *level.map;
}

// Start points of the queries: grid nodes and positions anywhere over the level.
std::vector<Vector3> Positions(int count) {
    std::vector<Vector3> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(Random::Range(-5.0f, Extent + 5), Random::Range(0.0f, 3.0f), Random::Range(-5.0f, Extent + 5));
    return out;
}

// The grid's lists and sample points folded into one number (FNV-1a), so two bakes can be told apart.
std::uint64_t GridHash(const AINodeMap& map, std::size_t& visiblePairs) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    visiblePairs = 0;
    for (const auto& node : map.nodes()) {
        mix(&node->index, sizeof node->index);
        for (const auto* list : {&node->visibleNodes, &node->neighbours}) {
            const std::size_t size = list->size();
            mix(&size, sizeof size);
            mix(list->data(), list->size() * sizeof(std::int32_t));
        }
        for (const Vector3& p : node->samplePositions) mix(&p, sizeof p);
        visiblePairs += node->visibleNodes.size();
    }
    return hash;
}

// The grid the physics world alone gives, from the first bake of the run that asked it every ray.
std::uint64_t& EveryRayAskedHash() {
    static std::uint64_t hash = 0;
    return hash;
}

// Argument 1: the bake as it runs, its boxes answering the rays they certainly block; 0: every ray asked of the
// physics world (the anchor). Both must give the same grid.
void BakeTheSampleLevel(benchmark::State& state) {
    AINodeMap& map = TheMap(false);
    const bool shortcut = state.range(0) == 1;
    AINodeMap::bakeBoxShortcut(shortcut);
    for (auto _ : state) {
        map.Bake();
        benchmark::DoNotOptimize(map.nodes().data());
    }
    AINodeMap::bakeBoxShortcut(true);
    std::size_t pairs = 0;
    const std::uint64_t hash = GridHash(map, pairs);
    if (!shortcut) EveryRayAskedHash() = hash;
    else if (EveryRayAskedHash() != 0 && EveryRayAskedHash() != hash)
        state.SkipWithError("the box shortcut gave another grid than the physics world alone");
    state.counters["nodes"] = static_cast<double>(map.nodes().size());
    state.counters["visible_pairs"] = static_cast<double>(pairs);
    state.counters["grid_hash_low"] = static_cast<double>(hash & 0xFFFFFF);
}
BENCHMARK(BakeTheSampleLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void PathTowardOneEndNode(benchmark::State& state) {
    AINodeMap& map = TheMap();
    const auto end = map.GetClosestNode({0, 0, 0});
    std::size_t reached = 0;
    for (auto _ : state) {
        const AINodePath path(end, false);
        reached = path.size();
        benchmark::DoNotOptimize(reached);
    }
    state.counters["nodes reached"] = static_cast<double>(reached);
}
BENCHMARK(PathTowardOneEndNode)->Unit(benchmark::kMicrosecond);

void DownhillStepAndBestVisibleTarget(benchmark::State& state) {
    AINodeMap& map = TheMap();
    const AINodePath path(map.GetClosestNode({0, 0, 0}), false);
    std::vector<AINodeMap::NodePtr> starts;
    for (const Vector3& p : Positions(256)) starts.push_back(map.GetClosestNode({p.x, 0, p.z}));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& from = starts[i++ % starts.size()];
        benchmark::DoNotOptimize(path.GetNextNode(from));
        benchmark::DoNotOptimize(path.GetBestVisibleTargetNode(from));
    }
}
BENCHMARK(DownhillStepAndBestVisibleTarget)->Unit(benchmark::kNanosecond);

void ClosestNode(benchmark::State& state) {
    AINodeMap& map = TheMap();
    const std::vector<Vector3> positions = Positions(1024);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(map.GetClosestNode(positions[i++ % positions.size()]));
}
BENCHMARK(ClosestNode)->Unit(benchmark::kNanosecond);

void VisibilityQuestions(benchmark::State& state) {
    AINodeMap& map = TheMap();
    std::vector<AINodeMap::NodePtr> nodes;
    for (const Vector3& p : Positions(256)) nodes.push_back(map.GetClosestNode(p));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& a = nodes[i % nodes.size()];
        const auto& b = nodes[(i * 7 + 3) % nodes.size()];
        ++i;
        benchmark::DoNotOptimize(AINodeMap::CanSee(a, b));
        benchmark::DoNotOptimize(map.HasSharedVisiblity(a, b));
    }
}
BENCHMARK(VisibilityQuestions)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
