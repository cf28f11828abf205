// The localisation store's look-up, which every shown text goes through: a key the game's English sheet has, and
// one it lacks (the visible "MISSING LANG:" text is built).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchSetUp.h"
#include "engine/core/Resources.h"
#include "hud/Language.h"

namespace {

const std::filesystem::path Assets = std::filesystem::path(GAME_ASSETS_FOLDER);

void BM_LanguageGetPresentKey(benchmark::State& state) {
    Bench::GameEngine engine;
    Engine::Resources::SetRoot(Assets);
    Language::Reset();
    if (Language::Get("HUD_DOUBLE_KILL").starts_with("MISSING")) state.SkipWithError("the sheets did not load");
    for (auto _ : state) benchmark::DoNotOptimize(Language::Get("HUD_DOUBLE_KILL"));
    Language::Reset();
}
BENCHMARK(BM_LanguageGetPresentKey);

void BM_LanguageGetMissingKey(benchmark::State& state) {
    Bench::GameEngine engine;
    Engine::Resources::SetRoot(Assets);
    Language::Reset();
    for (auto _ : state) benchmark::DoNotOptimize(Language::Get("HUD_NOT_IN_ANY_SHEET"));
    Language::Reset();
}
BENCHMARK(BM_LanguageGetMissingKey);

}  // namespace

BENCHMARK_MAIN();
