// The campaign road on the simulated clock: E1M1, E1M2 and the boss level E1M3 played by the road script from the
// first frame of play to the episode's end, in simulated seconds per wall second with the process's peak resident memory, and the cost of one
// frame of the level in play.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CampaignJob.h"
#include "app/InputScript.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "registration/RegisterGameTypes.h"

namespace {

const std::filesystem::path Assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";

// The engine as the runner starts it, brought to the first frame of E1M1's play; the timeline goes nowhere.
class Road {
public:
    Road() : _sink(std::fopen("/dev/null", "w")) {
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineSettings settings;
        settings.assetsFolder = Assets;
        settings.dataFolder = std::filesystem::temp_directory_path() / "bench-campaign";
        Engine::EngineLoop::Initialize(settings);
        ready = CampaignJob::ReachFirstLevel(1200, _sink);
        std::string error;
        script = InputScript::Load(Assets / "campaign-road.txt", error);
        ready = ready && script;
    }
    ~Road() {
        Engine::EngineLoop::Shutdown();
        if (_sink) std::fclose(_sink);
    }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    std::FILE* sink() const { return _sink; }
    bool ready = false;
    std::optional<InputScript> script;

private:
    std::FILE* _sink;
};

// The process's peak resident memory so far, in MiB.
double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The whole road per iteration: E1M1's play with its death and restart, its end, the elevator and the screens,
// E1M2's play to its end, and E1M3's boss fight, escape and exit back to the title. The rate counter is simulated seconds per wall second; the goal is at
// least 100. peak_rss_mib is the process's peak resident memory after the road.
void BM_CampaignRoadE1M1ThroughE1M3(benchmark::State& state) {
    double simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto road = std::make_unique<Road>();
        if (!road->ready) {
            state.SkipWithError("the road did not reach E1M1's play");
            break;
        }
        const float start = Engine::Time::time();
        state.ResumeTiming();
        const int result = CampaignJob::PlayRoad(*road->script, road->sink());
        state.PauseTiming();
        simulated += Engine::Time::time() - start;
        road.reset();
        state.ResumeTiming();
        if (result != 0) {
            state.SkipWithError("the road broke");
            break;
        }
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["peak_rss_mib"] = PeakResidentMiB();
}
BENCHMARK(BM_CampaignRoadE1M1ThroughE1M3)->Unit(benchmark::kMillisecond);

// One frame of E1M1 in play, the player standing at the spawn point with every level object awake.
void BM_E1M1FrameInPlay(benchmark::State& state) {
    Road road;
    if (!road.ready) {
        state.SkipWithError("the road did not reach E1M1's play");
        return;
    }
    for (auto _ : state) Engine::EngineLoop::RunFrame();
}
BENCHMARK(BM_E1M1FrameInPlay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
