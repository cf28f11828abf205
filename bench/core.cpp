// The engine core's costs: a frame of updating behaviours, a message sent by name, copying a template.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace {

class Spinner : public Engine::Behaviour {
public:
    float angle = 0;
    float speed = 90;
    int pings = 0;
    Engine::Ref<Engine::SceneObject> target;
    void OnPing(int value) { pings += value; }
    void Update() override { angle += speed * 0.016f; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Spinner, Engine::Behaviour>("BenchSpinner")
                                     .Field("angle", &Spinner::angle)
                                     .Field("speed", &Spinner::speed)
                                     .Field("target", &Spinner::target)
                                     .Message("OnPing", &Spinner::OnPing);
        return info;
    }
};

struct Engine_ {
    Engine_() {
        Engine::RegisterType<Spinner>();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineLoop::Initialize();
    }
    ~Engine_() { Engine::EngineLoop::Shutdown(); }
};

void FrameOfUpdatingBehaviours(benchmark::State& state) {
    Engine_ engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) Engine::SceneObject::Create("spinner")->AddComponent<Spinner>();
    Engine::EngineLoop::RunFrame();  // the Starts
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    // Seconds per component, printed in ns.
    state.counters["per component"] = benchmark::Counter(static_cast<double>(count),
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(FrameOfUpdatingBehaviours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void MessageByNameToTenComponents(benchmark::State& state) {
    Engine_ engine;
    Engine::SceneObject* o = Engine::SceneObject::Create("target");
    for (int i = 0; i < 10; ++i) o->AddComponent<Spinner>();
    for (auto _ : state) o->SendMessage("OnPing", 1);
    benchmark::DoNotOptimize(o->GetComponent<Spinner>()->pings);
}
BENCHMARK(MessageByNameToTenComponents);

void InstantiateTemplateWithTenComponentsAndFiveChildren(benchmark::State& state) {
    Engine_ engine;
    Engine::SceneObject* original = Engine::SceneObject::CreateTemplate("Crate");
    for (int i = 0; i < 10; ++i) original->AddComponent<Spinner>()->target = original;
    for (int i = 0; i < 5; ++i)
        Engine::SceneObject::CreateTemplate("child " + std::to_string(i))
            ->transform()
            ->SetParent(original->transform());
    int made = 0;
    for (auto _ : state) {
        Engine::SceneObject* copy = Engine::Instantiate(original);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        Engine::Object::DestroyImmediate(copy);
        state.ResumeTiming();
        ++made;
    }
    state.SetItemsProcessed(made);
}
BENCHMARK(InstantiateTemplateWithTenComponentsAndFiveChildren);

}  // namespace

BENCHMARK_MAIN();
