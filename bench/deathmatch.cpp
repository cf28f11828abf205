// The bot deathmatch's costs: the four-bot match (every player driven by its bot brain) in simulated seconds per
// wall second, and its resident memory at simulated minute 30 against minute 1 with the frag limit out of reach.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "app/DeathmatchJob.h"
#include "app/RunnerOptions.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "registration/RegisterGameTypes.h"
#include "multiplayer/PlayerBot.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

constexpr int FramesPerSecond = 60;

// Kibibytes of resident memory, from the kernel's page counts.
long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}

// Kibibytes the allocator hands out now: unlike the resident size, the same for the same run of the simulation.
long HeapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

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

// Resident memory after simulated minute 1 and minute 30 of the same match; the goal is growth within 1 MB.
void BM_MatchMemoryOverHalfAnHour(benchmark::State& state) {
    for (auto _ : state) {
        Match match;
        if (!match.ready) {
            state.SkipWithError("the match did not start");
            return;
        }
        Match::RunSeconds(60);
        const long minute1 = ResidentKiB(), heap1 = HeapInUseKiB();
        Match::RunSeconds(29 * 60);
        const long minute30 = ResidentKiB(), heap30 = HeapInUseKiB();
        state.counters["rss_minute1_KiB"] = static_cast<double>(minute1);
        state.counters["rss_minute30_KiB"] = static_cast<double>(minute30);
        state.counters["growth_KiB"] = static_cast<double>(minute30 - minute1);
        state.counters["heap_growth_KiB"] = static_cast<double>(heap30 - heap1);
        if (minute30 - minute1 > 1024) state.SkipWithError("resident memory grew by more than 1 MB");
    }
}
BENCHMARK(BM_MatchMemoryOverHalfAnHour)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
