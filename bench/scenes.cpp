// The cost of loading a level from its scene file: reading, parsing and building "E1M1" with its player template
// references, and building it from text already in memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "registration/RegisterGameTypes.h"

namespace {

std::filesystem::path SourceAssets() { return std::filesystem::path(GAME_ASSETS_FOLDER); }

struct Engine_ {
    Engine_() {
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineSettings settings;
        settings.assetsFolder = SourceAssets();
        Engine::EngineLoop::Initialize(settings);
    }
    ~Engine_() { Engine::EngineLoop::Shutdown(); }
};

// A load of the level's file and its build, with the old level torn down by the load in each round.
void BM_LoadE1M1FromFile(benchmark::State& state) {
    Engine_ engine;
    Engine::SceneManager::Register("BenchE1M1", [] { Engine::SceneFile::Build("E1M1"); });
    for (auto _ : state) {
        Engine::SceneManager::LoadScene("BenchE1M1");
        Engine::EngineLoop::RunFrame();
    }
    state.SetLabel(std::to_string(Engine::FindObjectsOfType<Engine::Component>(true).size()) + " components");
}
BENCHMARK(BM_LoadE1M1FromFile)->Unit(benchmark::kMillisecond);

// Parsing and building only: the file's text is read once.
void BM_BuildE1M1FromText(benchmark::State& state) {
    Engine_ engine;
    std::ifstream file(Engine::SceneFile::PathOf("E1M1"));
    std::stringstream text;
    text << file.rdbuf();
    const std::string contents = text.str();
    Engine::SceneManager::Register("BenchText", [&contents] { Engine::SceneFile::BuildFromText(contents, "E1M1"); });
    for (auto _ : state) {
        Engine::SceneManager::LoadScene("BenchText");
        Engine::EngineLoop::RunFrame();
    }
}
BENCHMARK(BM_BuildE1M1FromText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
