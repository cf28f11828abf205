// The visibility pass of a frame: two split-screen cameras over a field of renderers, each a part of a model (a
// renderer two levels below its model's root, as the game's bodies are), about half of them in some camera's view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Visibility.h"

namespace {

std::vector<Engine::Camera*> BuildScene(int renderers) {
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
    for (int i = 0; i < renderers; ++i) {
        Engine::SceneObject* model = Engine::SceneObject::Create("Model " + std::to_string(i));
        // A ring of models around the cameras, 5 to 45 m out.
        const float angle = static_cast<float>(i) * 2.39996f;
        const float distance = 5.0f + static_cast<float>(i % 41);
        model->transform()->position({distance * std::sin(angle), 0, distance * std::cos(angle)});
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

}  // namespace

BENCHMARK(BM_VisibilityPassTwoCameras)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
