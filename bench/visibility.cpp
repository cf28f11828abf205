// The visibility pass of a frame: two split-screen cameras over a field of renderers, each a part of a model (a
// renderer two levels below its model's root, as the game's bodies are), about half of them in some camera's view;
// and the same cameras over a field of props drawn with their mesh filters' meshes, some of them moving each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Visibility.h"

namespace {

std::vector<Engine::Camera*> MakeCameras() {
    std::vector<Engine::Camera*> cameras;
    for (int i = 0; i < 2; ++i) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Player Camera " + std::to_string(i));
        auto* camera = object->AddComponent<Engine::Camera>();
        camera->rect({0.5f * static_cast<float>(i), 0, 0.5f, 1});
        camera->cullingMask = ~(1u << (10 + i));  // each leaves out its own player's body
        object->transform()->position({0, 1.6f, 0});
        object->transform()->rotation(Engine::Euler(0, 180.0f * static_cast<float>(i), 0));
        cameras.push_back(camera);
    }
    return cameras;
}

// A point on the ring of things around the cameras, 5 to 45 m out.
Engine::Vector3 RingPoint(int i) {
    const float angle = static_cast<float>(i) * 2.39996f;
    const float distance = 5.0f + static_cast<float>(i % 41);
    return {distance * std::sin(angle), 0, distance * std::cos(angle)};
}

std::vector<Engine::Camera*> BuildScene(int renderers) {
    std::vector<Engine::Camera*> cameras = MakeCameras();
    for (int i = 0; i < renderers; ++i) {
        Engine::SceneObject* model = Engine::SceneObject::Create("Model " + std::to_string(i));
        model->transform()->position(RingPoint(i));
        Engine::SceneObject* hips = Engine::SceneObject::Create("Hips");
        hips->transform()->SetParent(model->transform(), false);
        Engine::SceneObject* body = Engine::SceneObject::Create("Body");
        body->transform()->SetParent(hips->transform(), false);
        body->layer(i % 12);
        auto* renderer = body->AddComponent<Engine::SkinnedMeshRenderer>();
        renderer->localBounds = Engine::Bounds({0, 0.9f, 0}, {0.8f, 1.8f, 0.8f});
    }
    return cameras;
}

void BM_VisibilityPassTwoCameras(benchmark::State& state) {
    Bench::GameEngine engine;
    const std::vector<Engine::Camera*> cameras = BuildScene(static_cast<int>(state.range(0)));
    for (auto _ : state) Engine::Visibility::Update(cameras);
    int seen = 0;
    for (const Engine::Renderer* renderer : Engine::Renderer::live()) seen += renderer->isVisible() ? 1 : 0;
    state.counters["seen"] = seen;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A unit cube's eight corners around its base's middle, with no box of its own, as a mesh file reads.
std::unique_ptr<Engine::Mesh> MakeCube() {
    auto cube = std::make_unique<Engine::Mesh>("Cube");
    for (int i = 0; i < 8; ++i)
        cube->vertices.push_back({(i & 1) - 0.5f, static_cast<float>(i >> 1 & 1), (i >> 2 & 1) - 0.5f});
    cube->triangles = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7};
    return cube;
}

// Props (crates, doors, lifts): a mesh renderer beside a mesh filter, 2 m cubes on the ring; the second argument is
// the percentage of them moved before each pass (a lift's ride, a door's swing), whose world boxes are taken again.
void BM_VisibilityPassMovingMeshRenderers(benchmark::State& state) {
    Bench::GameEngine engine;
    const std::vector<Engine::Camera*> cameras = MakeCameras();
    const std::unique_ptr<Engine::Mesh> cube = MakeCube();
    const int count = static_cast<int>(state.range(0));
    const int moving = count * static_cast<int>(state.range(1)) / 100;
    std::vector<Engine::Transform*> movers;
    for (int i = 0; i < count; ++i) {
        Engine::SceneObject* prop = Engine::SceneObject::Create("Prop " + std::to_string(i));
        prop->layer(i % 12);
        prop->transform()->position(RingPoint(i));
        prop->transform()->localScale({2, 2, 2});
        prop->AddComponent<Engine::MeshFilter>()->sharedMesh(cube.get());
        prop->AddComponent<Engine::MeshRenderer>();
        if (i < moving) movers.push_back(prop->transform());
    }
    Engine::Visibility::Update(cameras);
    float phase = 0;
    for (auto _ : state) {
        phase += 0.1f;
        const Engine::Vector3 step{0, std::sin(phase) * 0.05f, 0};
        for (Engine::Transform* mover : movers) mover->position(mover->position() + step);
        Engine::Visibility::Update(cameras);
    }
    int seen = 0;
    for (const Engine::Renderer* renderer : Engine::Renderer::live()) seen += renderer->isVisible() ? 1 : 0;
    state.counters["seen"] = seen;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_VisibilityPassTwoCameras)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisibilityPassMovingMeshRenderers)
    ->Args({2000, 0})
    ->Args({2000, 25})
    ->Args({2000, 100})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
