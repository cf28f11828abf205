// The campaign road on the simulated clock: the tutorial, E1M1, E1M2 and the boss level E1M3 played by the road script from the
// first frame of play to the episode's end, in simulated seconds per wall second with the process's peak resident memory, and the cost of one
// frame of the level in play.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CampaignJob.h"
#include "app/InputScript.h"
#include "bench/MemoryGrowth.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/PublisherKit.h"
#include "registration/RegisterGameTypes.h"

namespace {

const std::filesystem::path Assets = std::filesystem::path(GAME_ASSETS_FOLDER);

// The engine as the runner starts it, brought to the first frame of the road's play (the tutorial, E1M0); the
// timeline goes nowhere.
class Road {
public:
    // `level` empty: a new game's first level, where the road starts; 2 local players: the road in co-op.
    explicit Road(std::string level = {}, int localPlayers = 1) : _sink(std::fopen("/dev/null", "w")), _data(FreshDataFolder()) {
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineSettings settings;
        settings.assetsFolder = Assets;
        settings.dataFolder = _data;  // a fresh folder: a saved game would change the title's way into the road
        Engine::EngineLoop::Initialize(settings);
        // As the runner's device: the advert between two levels ends by itself, so the continue button comes.
        Engine::PublisherKit::current()->completeAdvertsAfter(1);
        CampaignJob::Start start;
        start.level = std::move(level);
        start.localPlayers = localPlayers;
        ready = CampaignJob::ReachFirstLevel(1200, _sink, start);
        std::string error;
        script = InputScript::Load(Assets / "campaign-road.txt", error);
        ready = ready && script;
    }
    ~Road() {
        Engine::EngineLoop::Shutdown();
        if (_sink) std::fclose(_sink);
        std::error_code error;
        std::filesystem::remove_all(_data, error);
    }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    std::FILE* sink() const { return _sink; }
    bool ready = false;
    std::optional<InputScript> script;

private:
    static std::filesystem::path FreshDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-campaign-XXXXXX").string();
        return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }

    std::FILE* _sink;
    std::filesystem::path _data;
};

// The process's peak resident memory so far, in MiB.
double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The whole road per iteration: the tutorial, E1M1's play with its death and restart, its end, the elevator and the screens,
// E1M2's play to its end, and E1M3's boss fight, escape and exit back to the title. The rate counter is simulated seconds per wall second; the goal is at
// least 100. peak_rss_mib is the process's peak resident memory after the road.
void BM_CampaignRoadFromTheTutorial(benchmark::State& state) {
    double simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto road = std::make_unique<Road>();
        if (!road->ready) {
            state.SkipWithError("the road did not reach the tutorial's play");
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
BENCHMARK(BM_CampaignRoadFromTheTutorial)->Unit(benchmark::kMillisecond);

// What the road holds at its end (back at the title) against a minute into it, alone and in co-op
// (Bench::CheckGrowth's goal).
void BM_CampaignRoadMemory(benchmark::State& state) {
    for (auto _ : state) {
        Road road({}, static_cast<int>(state.range(0)));
        if (!road.ready) {
            state.SkipWithError("the road did not reach the tutorial's play");
            return;
        }
        Bench::LeakWhenAsked();
        auto minute1 = std::make_shared<std::optional<Bench::MemorySample>>();
        const float start = Engine::Time::time();
        Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::EndOfFrame, [minute1, start] {
            if (!*minute1 && Engine::Time::time() - start >= 60.0f) *minute1 = Bench::MemorySample::Now();
        });
        if (CampaignJob::PlayRoad(*road.script, road.sink()) != 0 || !*minute1) {
            state.SkipWithError("the road broke");
            return;
        }
        // The road goes from the tutorial through three levels and the credits: the heap is judged.
        Bench::CheckGrowth(state, **minute1, Bench::MemorySample::Now(), Bench::Judge::Heap);
    }
}
BENCHMARK(BM_CampaignRoadMemory)->ArgName("players")->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

// One frame of E1M1 in play, the player standing at the spawn point with every level object awake.
void BM_E1M1FrameInPlay(benchmark::State& state) {
    Road road("E1M1");
    if (!road.ready) {
        state.SkipWithError("the road did not reach E1M1's play");
        return;
    }
    for (auto _ : state) Engine::EngineLoop::RunFrame();
}
BENCHMARK(BM_E1M1FrameInPlay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
