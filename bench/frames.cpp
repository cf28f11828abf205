// A frame of E1M1 in play with the HUD at 1280x720, drawn by the OpenGL device on Mesa's llvmpipe: frames per
// second and draw calls a frame; the same with four players split over the screen; beside them the frame headless,
// which pictures must leave as it was.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CampaignJob.h"
#include "app/RunnerOptions.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/rendering/RenderDevice.h"
#include "engine/rendering/gl/GlRenderer.h"
#include "registration/RegisterGameTypes.h"

namespace {

const std::filesystem::path Assets = RunnerOptions::DefaultAssetsFolder();

// The engine as the runner starts it, at 1280x720, brought into E1M1's play and on until the HUD is filled in.
class Level {
public:
    Level(bool pictures, int localPlayers) : _sink(std::fopen(std::getenv("BENCH_FRAMES_LOG") ? std::getenv("BENCH_FRAMES_LOG") : "/dev/null", "w")) {
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineSettings settings;
        settings.assetsFolder = Assets;
        settings.dataFolder = std::filesystem::temp_directory_path() / "bench-frames";
        Engine::EngineLoop::Initialize(settings);
        Engine::Screen::SetResolution(1280, 720);
        if (pictures) {
            std::string error;
            renderer = Engine::GlRenderer::Create(error);
            if (!renderer) {
                std::fprintf(stderr, "no OpenGL device: %s\n", error.c_str());
                return;
            }
            Engine::RenderDevice::Install(renderer.get());
        }
        CampaignJob::Start start;
        start.level = "E1M1";
        start.localPlayers = localPlayers;
        ready = CampaignJob::ReachFirstLevel(1200, _sink, start);
        for (int i = 0; i < 120 && ready; ++i) Engine::EngineLoop::RunFrame();
    }
    ~Level() {
        Engine::RenderDevice::Install(nullptr);
        renderer.reset();
        Engine::EngineLoop::Shutdown();
        if (_sink) std::fclose(_sink);
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    bool ready = false;
    std::unique_ptr<Engine::GlRenderer> renderer;

private:
    std::FILE* _sink;
};

void Frame(benchmark::State& state, bool pictures, int localPlayers) {
    Level level(pictures, localPlayers);
    if (!level.ready || (pictures && !level.renderer)) {
        state.SkipWithError("E1M1 was not reached");
        return;
    }
    if (level.renderer) level.renderer->TakeDrawCalls();
    for (auto _ : state) {
        Engine::EngineLoop::RunFrame();
        if (level.renderer) level.renderer->Finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (level.renderer)
        state.counters["draws/frame"] =
            static_cast<double>(level.renderer->TakeDrawCalls()) / static_cast<double>(state.iterations());
}

void BM_E1M1FrameWithHudOnLlvmpipe(benchmark::State& state) { Frame(state, true, 1); }
// Four local players, each in a quarter of the screen with a HUD of its own (printed beside the one-player frame).
void BM_E1M1FourWaySplitScreenOnLlvmpipe(benchmark::State& state) { Frame(state, true, 4); }
void BM_E1M1FrameHeadless(benchmark::State& state) { Frame(state, false, 1); }
// Two players in co-op: each view also draws the co-op highlight's replacement render of the other's body.
void BM_E1M1CoopWithHighlightOnLlvmpipe(benchmark::State& state) { Frame(state, true, 2); }

}  // namespace

BENCHMARK(BM_E1M1FrameWithHudOnLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_E1M1FourWaySplitScreenOnLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_E1M1FrameHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_E1M1CoopWithHighlightOnLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

BENCHMARK_MAIN();
