// A frame of four split-screen HUDs made from the game's template, each with a full feed of kill lines carrying
// the weapon's icon: every frame each HUD takes a new line (and lets its oldest go), lays its top-left text out
// again and places its icons, then the engine runs the HUDs' frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "hud/HUD.h"

namespace {

const std::filesystem::path Assets = std::filesystem::path(GAME_ASSETS_FOLDER);

std::string KillLine(int n) {
    return "RGBA(1.000, 0.922, 0.016, 1.000)Player " + std::to_string(n % 4 + 1) +
           " [ICON] RGBA(1.000, 0.000, 1.000, 1.000)Bot number " + std::to_string(n);
}

void BM_FourSplitScreenHudsWithAFullFeed(benchmark::State& state) {
    Bench::GameEngine engine;
    Engine::Resources::SetRoot(Assets);
    const Engine::SceneObject* hudTemplate = Engine::SceneFile::LoadTemplate("HUD/HUD");
    Engine::SceneObject* icon = Engine::SceneFile::LoadTemplate("HUD/Icons/RifleIcon");
    if (!hudTemplate || !icon) {
        state.SkipWithError("the HUD template or the icon did not load");
        return;
    }
    std::vector<HUD*> huds;
    for (int i = 0; i < 4; ++i) {
        Engine::SceneObject* copy = Engine::Instantiate(hudTemplate);
        copy->transform()->position({5000.0f * static_cast<float>(i), 0, 0});
        HUD* hud = copy->GetComponent<HUD>();
        hud->playerIndex = i;
        huds.push_back(hud);
    }
    Engine::EngineLoop::RunFrame();
    int line = 0;
    for (HUD* hud : huds)
        for (int k = 0; k < hud->_maxGenericMessages; ++k) hud->ShowGenericMessage(KillLine(line++), {Engine::Ref(icon)});
    for (auto _ : state) {
        for (HUD* hud : huds) hud->ShowGenericMessage(KillLine(line++), {Engine::Ref(icon)});
        Engine::EngineLoop::RunFrame();
        benchmark::DoNotOptimize(huds.front()->topLeftText().size());
    }
    state.counters["lines"] = static_cast<double>(huds.front()->genericMessages().size());
}
BENCHMARK(BM_FourSplitScreenHudsWithAFullFeed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
