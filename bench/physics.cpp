// The physics queries' and the character controller's costs: ray and sphere casts into a level of 1,000 boxes, the
// same rays in a played level (50 kinematic bodies moving every frame, and a transform moved before each ray), and
// 1,000 controllers each moving one fixed step in a walled room.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {

using Engine::Vector3;

constexpr int Boxes = 1000;
constexpr int Casts = 10000;
constexpr int Controllers = 1000;
constexpr float FixedStep = 0.02f;

struct Engine_ {
    Engine_() {
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineLoop::Initialize();
        Engine::Random::InitState(7);
    }
    ~Engine_() { Engine::EngineLoop::Shutdown(); }
};

void MakeBox(const Vector3& position, const Vector3& size) {
    Engine::SceneObject* o = Engine::SceneObject::Create("box");
    o->transform()->position(position);
    o->AddComponent<Engine::BoxCollider>()->size(size);
}

// 1,000 boxes of 1 to 5 m scattered over 200 x 20 x 200 m, turned about Y at random.
void MakeLevel() {
    using Engine::Random;
    for (int i = 0; i < Boxes; ++i) {
        Engine::SceneObject* o = Engine::SceneObject::Create("box");
        o->transform()->SetPositionAndRotation(Vector3(Random::Range(-100.0f, 100.0f), Random::Range(0.0f, 20.0f),
                                                       Random::Range(-100.0f, 100.0f)),
                                               Engine::AngleAxis(Random::Range(0.0f, 360.0f), {0, 1, 0}));
        o->AddComponent<Engine::BoxCollider>()->size(
            Vector3(Random::Range(1.0f, 5.0f), Random::Range(1.0f, 5.0f), Random::Range(1.0f, 5.0f)));
    }
}

struct Cast {
    Vector3 origin;
    Vector3 direction;
};

// Casts from anywhere in the level's space in any direction, reaching at most 100 m.
std::vector<Cast> MakeCasts() {
    std::vector<Cast> casts;
    casts.reserve(Casts);
    for (int i = 0; i < Casts; ++i) {
        using Engine::Random;
        casts.push_back({Vector3(Random::Range(-100.0f, 100.0f), Random::Range(0.0f, 20.0f), Random::Range(-100.0f, 100.0f)),
                         Random::onUnitSphere()});
    }
    return casts;
}

// The argument turns the automatic transform sync off (0) or leaves it on (1): with it on, every query first looks
// at every collider's transform.
void TenThousandRayCastsIntoAThousandBoxes(benchmark::State& state) {
    Engine_ engine;
    MakeLevel();
    Engine::Physics::autoSyncTransforms(state.range(0) != 0);
    Engine::Physics::SyncTransforms();
    const std::vector<Cast> casts = MakeCasts();
    int hits = 0;
    for (auto _ : state) {
        Engine::RaycastHit hit;
        for (const Cast& c : casts) hits += Engine::Physics::Raycast(c.origin, c.direction, hit, 100) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["per cast"] = benchmark::Counter(static_cast<double>(Casts), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(TenThousandRayCastsIntoAThousandBoxes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void TenThousandSphereCastsIntoAThousandBoxes(benchmark::State& state) {
    Engine_ engine;
    MakeLevel();
    Engine::Physics::autoSyncTransforms(state.range(0) != 0);
    Engine::Physics::SyncTransforms();
    const std::vector<Cast> casts = MakeCasts();
    int hits = 0;
    for (auto _ : state) {
        Engine::RaycastHit hit;
        for (const Cast& c : casts) hits += Engine::Physics::SphereCast(c.origin, 0.5f, c.direction, hit, 100) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["per cast"] = benchmark::Counter(static_cast<double>(Casts), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(TenThousandSphereCastsIntoAThousandBoxes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Frames of a played level: the 1,000 boxes, and 50 kinematic bodies (a 2 m box each, like lifts, doors and
// platforms moved by their transforms) that all move every frame; each frame then casts 50 rays. The first
// argument is the automatic sync (1) or none (0), the second whether an unrelated transform (an effect, a camera)
// moves before each ray. Without the sync the frame brings the bodies in line once by hand before its rays, as the
// step would, so both forms do the same work but the sync's own.
void FiftyRaysAFrameAmongFiftyMovingKinematicBodies(benchmark::State& state) {
    constexpr int Bodies = 50;
    constexpr int RaysPerFrame = 50;
    Engine_ engine;
    MakeLevel();
    std::vector<Engine::Transform*> movers;
    for (int i = 0; i < Bodies; ++i) {
        Engine::SceneObject* o = Engine::SceneObject::Create("platform");
        o->transform()->position({-100 + 4.0f * static_cast<float>(i), 10, 0});
        o->AddComponent<Engine::BoxCollider>()->size({2, 2, 2});
        o->AddComponent<Engine::Rigidbody>()->isKinematic(true);
        movers.push_back(o->transform());
    }
    Engine::Transform* unrelated = Engine::SceneObject::Create("effect")->transform();
    const bool autoSync = state.range(0) != 0;
    const bool moveBeforeEachRay = state.range(1) != 0;
    Engine::Physics::autoSyncTransforms(autoSync);
    Engine::Physics::SyncTransforms();
    const std::vector<Cast> casts = MakeCasts();
    std::size_t next = 0;
    int frame = 0;
    int hits = 0;
    for (auto _ : state) {
        const float t = 0.02f * static_cast<float>(frame++);
        for (int i = 0; i < Bodies; ++i)
            movers[static_cast<std::size_t>(i)]->position(
                {-100 + 4.0f * static_cast<float>(i), 10 + 3 * std::sin(t + static_cast<float>(i)), 0});
        if (!autoSync) Engine::Physics::SyncTransforms();
        Engine::RaycastHit hit;
        for (int r = 0; r < RaysPerFrame; ++r) {
            if (moveBeforeEachRay) unrelated->position({t, static_cast<float>(r), 0});
            const Cast& c = casts[next++ % casts.size()];
            hits += Engine::Physics::Raycast(c.origin, c.direction, hit, 100) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["per ray"] = benchmark::Counter(static_cast<double>(RaysPerFrame),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(FiftyRaysAFrameAmongFiftyMovingKinematicBodies)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// A 60 x 60 m room holding 1,000 controllers 1.5 m apart; each iteration moves every one of them one fixed step at
// walking speed, heading round in a slow circle, under gravity, so they walk into the walls and each other. The
// argument is the automatic transform sync, as above: each Move starts with it.
void AThousandControllersMovingOneFixedStepInARoom(benchmark::State& state) {
    Engine_ engine;
    MakeBox({0, -0.5f, 0}, {60, 1, 60});
    MakeBox({0, 2, 30.5f}, {62, 4, 1});
    MakeBox({0, 2, -30.5f}, {62, 4, 1});
    MakeBox({30.5f, 2, 0}, {1, 4, 62});
    MakeBox({-30.5f, 2, 0}, {1, 4, 62});
    std::vector<Engine::CharacterController*> controllers;
    for (int i = 0; i < Controllers; ++i) {
        Engine::SceneObject* o = Engine::SceneObject::Create("walker");
        o->transform()->position({-24 + 1.5f * static_cast<float>(i % 32), 0.1f, -24 + 1.5f * static_cast<float>(i / 32)});
        auto* cc = o->AddComponent<Engine::CharacterController>();
        cc->center({0, 1, 0});
        controllers.push_back(cc);
    }
    // The room is synced once before play, as the casts' levels are, so both forms start from the same world.
    Engine::Physics::SyncTransforms();
    Engine::Physics::autoSyncTransforms(state.range(0) != 0);
    for (auto* cc : controllers) cc->Move({0, -0.05f, 0});  // settle on the floor
    int frame = 0;
    for (auto _ : state) {
        const float heading = 0.01f * static_cast<float>(frame++);
        const Vector3 motion = Vector3(std::sin(heading) * 3, -1, std::cos(heading) * 3) * FixedStep;
        for (auto* cc : controllers) cc->Move(motion);
    }
    state.counters["per controller"] = benchmark::Counter(static_cast<double>(Controllers),
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(AThousandControllersMovingOneFixedStepInARoom)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
