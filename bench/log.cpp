// The log's costs on the paths the game runs every frame: a developer's trace below the run's level (dropped before
// any text is joined), the same trace written, and the runner's folding of a line that repeats every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "app/LogFolder.h"
#include "engine/core/Log.h"
#include "framework/DebugUtils.h"

namespace {

// Swaps the engine's sink for one that keeps nothing, and sets the lowest level, for the benchmark's life.
class QuietLog {
public:
    explicit QuietLog(Engine::LogLevel level) : _level(Engine::Debug::minimumLevel()) {
        Engine::Debug::SetSink([](const Engine::LogEntry& entry) { benchmark::DoNotOptimize(entry.text.data()); });
        Engine::Debug::SetMinimumLevel(level);
    }
    ~QuietLog() {
        Engine::Debug::SetSink(nullptr);
        Engine::Debug::SetMinimumLevel(_level);
    }

private:
    Engine::LogLevel _level;
};

// The camera's split-screen trace, as each player's camera writes it, at the runner's default level.
void BM_TraceBelowTheLevel(benchmark::State& state) {
    const QuietLog log(Engine::LogLevel::Log);
    const std::string camera = "WeaponCamera";
    for (auto _ : state) DebugUtils::LogDebug("Applying split screen to ", camera, " for player ", 1);
}
BENCHMARK(BM_TraceBelowTheLevel);

// The same trace with --log-level debug.
void BM_TraceWritten(benchmark::State& state) {
    const QuietLog log(Engine::LogLevel::Debug);
    const std::string camera = "WeaponCamera";
    for (auto _ : state) DebugUtils::LogDebug("Applying split screen to ", camera, " for player ", 1);
}
BENCHMARK(BM_TraceWritten);

// A line that repeats every frame, counted rather than written, with the folder's window closing every 600 frames.
void BM_FoldedRepeat(benchmark::State& state) {
    long long written = 0;
    LogFolder folder([&written](const std::string&) { ++written; });
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const LogStamp stamp{frame, static_cast<float>(frame) / 60.0f};
        folder.Tick(stamp);
        folder.Add(stamp, Engine::LogLevel::Debug, "Jump!");
    }
    benchmark::DoNotOptimize(written);
}
BENCHMARK(BM_FoldedRepeat);

}  // namespace

BENCHMARK_MAIN();
