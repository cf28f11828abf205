// A frame's render: 8 cameras over 1,000 renderers, with the render log off (counts only) and on (every entry kept);
// each frame remakes the renderer lists, as a frame after a change of the scene does.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSetUp.h"
#include "engine/core/SceneObject.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Renderer.h"

namespace {

void BuildScene() {
    for (int i = 0; i < 8; ++i) {
        Engine::Camera* camera = Engine::SceneObject::Create("Camera " + std::to_string(i))->AddComponent<Engine::Camera>();
        camera->depth = static_cast<float>(i % 3);
        camera->cullingMask = i % 2 ? 0xFFFFFFFFu : 0x0000FFFFu;
    }
    for (int i = 0; i < 1000; ++i) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Renderer " + std::to_string(i));
        object->layer(i % 32);
        object->AddComponent<Engine::MeshRenderer>();
    }
}

void RenderFrame(benchmark::State& state, bool logOn) {
    Bench::GameEngine engine;
    BuildScene();
    Engine::RenderLog::enabled(logOn);
    for (auto _ : state) {
        // As after a change of the scene: the hook lists and the renderers' layer counts are made again, so the
        // figure is the frame's cost with its once-a-frame pass over the renderers, and then some.
        Engine::InvalidateRenderHooks();
        Engine::Graphics::RenderFrame();
        if (logOn) {
            state.PauseTiming();
            Engine::RenderLog::Clear();
            state.ResumeTiming();
        }
    }
    Engine::RenderLog::enabled(false);
}

void BM_RenderFrameLogOff(benchmark::State& state) { RenderFrame(state, false); }
void BM_RenderFrameLogOn(benchmark::State& state) { RenderFrame(state, true); }

}  // namespace

BENCHMARK(BM_RenderFrameLogOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameLogOn)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
