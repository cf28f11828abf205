// The bot deathmatch's costs: the four-bot match (every player driven by its bot brain) in simulated seconds per
// wall second, and its memory at simulated minute 30 against minute 1 with the frag limit out of reach.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/DeathmatchJob.h"
#include "app/RunnerOptions.h"
#include "bench/MemoryGrowth.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "registration/RegisterGameTypes.h"
#include "multiplayer/PlayerBot.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

constexpr int FramesPerSecond = 60;

// A fresh engine with a match of four brains that never reaches its frag limit.
struct Match {
    Match() {
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::Debug::SetSink([](const Engine::LogEntry&) {});
        Engine::EngineSettings settings;
        settings.assetsFolder = RunnerOptions::DefaultAssetsFolder();
        Engine::EngineLoop::Initialize(settings);
        DeathmatchJob::Settings match;
        match.autoBots = true;
        match.seed = 1;  // the same match each run, so the memory it holds is the same
        match.fragLimit = 1000;  // the most the map menu's item shows; four bots score far fewer in half an hour
        ready = DeathmatchJob::SetUpMatch(DeathmatchJob::RoomServiceChoice::Offline, match);
    }
    ~Match() {
        Engine::EngineLoop::Shutdown();
        Engine::Debug::SetSink(nullptr);
    }
    static void RunSeconds(int seconds) {
        for (int frame = 0; frame < seconds * FramesPerSecond; ++frame) Engine::EngineLoop::RunFrame();
    }
    bool ready = false;
};

// One iteration is one simulated second (60 frames); the rate counter reads simulated seconds per wall second.
void BM_FourBotMatch(benchmark::State& state) {
    Match match;
    if (!match.ready) {
        state.SkipWithError("the match did not start");
        return;
    }
    Match::RunSeconds(5);  // past the first spawns
    for (auto _ : state) Match::RunSeconds(1);
    state.counters["simulated_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FourBotMatch)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// One bot's threat scan in the running match (the sphere query, the grid's visibility look-ups and the rays), the
// part of its frame that runs every frame in Pathing and Wandering.
void BM_BotThreatScan(benchmark::State& state) {
    Match match;
    PlayerBot* brain = nullptr;
    if (match.ready)
        for (Player* player : PlayerManager::instance()->GetLocalPlayers())
            if (PlayerBot* candidate = player->GetComponent<PlayerBot>(); candidate && candidate->enabled()) brain = candidate;
    if (!brain) {
        state.SkipWithError("the match did not start");
        return;
    }
    Match::RunSeconds(5);
    for (auto _ : state) {
        brain->CheckForThreats();
        benchmark::DoNotOptimize(brain->currentTarget());
    }
}
BENCHMARK(BM_BotThreatScan);

// What the match holds at simulated minute 30 against minute 1 of the same match (Bench::CheckGrowth's goal).
void BM_MatchMemoryOverHalfAnHour(benchmark::State& state) {
    for (auto _ : state) {
        Match match;
        if (!match.ready) {
            state.SkipWithError("the match did not start");
            return;
        }
        Bench::LeakWhenAsked();
        Match::RunSeconds(60);
        const Bench::MemorySample minute1 = Bench::MemorySample::Now();
        Match::RunSeconds(29 * 60);
        Bench::CheckGrowth(state, minute1, Bench::MemorySample::Now());
    }
}
BENCHMARK(BM_MatchMemoryOverHalfAnHour)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
