// Routines and scene loads: resuming many waiting routines in a frame, loading a scene of many objects.
#include <benchmark/benchmark.h>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace {

class Ticker : public Engine::Behaviour {
public:
    int ticks = 0;
    Engine::Enumerator Tick() {
        while (true) {
            ++ticks;
            co_yield nullptr;
        }
    }
    static const Engine::TypeInfo& Type() {
        static const auto info =
            Engine::TypeInfo::Define<Ticker, Engine::Behaviour>("BenchTicker").Field("ticks", &Ticker::ticks);
        return info;
    }
};

struct Running {
    Running() {
        Engine::RegisterType<Ticker>();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineLoop::Initialize();
    }
    ~Running() { Engine::EngineLoop::Shutdown(); }
};

void ResumeWaitingRoutines(benchmark::State& state) {
    Running engine;
    const int count = static_cast<int>(state.range(0));
    auto* host = Engine::SceneObject::Create("host")->AddComponent<Ticker>();
    for (int i = 0; i < count; ++i) host->StartCoroutine(host->Tick());
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    state.counters["per routine"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ResumeWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void LoadSceneOfObjects(benchmark::State& state) {
    Running engine;
    const int count = static_cast<int>(state.range(0));
    Engine::SceneManager::Register("Bench", [count] {
        for (int i = 0; i < count; ++i) Engine::SceneObject::Create("object")->AddComponent<Ticker>();
    });
    for (auto _ : state) {
        Engine::SceneManager::LoadScene("Bench");
        Engine::EngineLoop::RunFrame();  // the load itself, with the previous scene's destruction
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(LoadSceneOfObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
