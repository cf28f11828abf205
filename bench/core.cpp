// The engine core's costs: a frame of updating behaviours, of behaviours that override no frame call, a message sent
// by name, copying a template.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// Takes part in no frame call: it only holds state and answers a message.
class Holder : public Engine::Behaviour {
public:
    int pings = 0;
    void OnPing(int value) { pings += value; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Holder, Engine::Behaviour>("BenchHolder")
                                     .Message("OnPing", &Holder::OnPing);
        return info;
    }
};

struct Engine_ {
    Engine_() {
        Engine::RegisterType<Spinner>();
        Engine::RegisterType<Holder>();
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

// The whole frame's cost with 10,000 behaviours that override no frame call: what they add to an empty frame.
void FrameOfBehavioursThatOverrideNothing(benchmark::State& state) {
    Engine_ engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) Engine::SceneObject::Create("holder")->AddComponent<Holder>();
    Engine::EngineLoop::RunFrame();  // the Starts
    for (auto _ : state) Engine::EngineLoop::RunFrame();
    state.counters["per component"] = benchmark::Counter(static_cast<double>(std::max(count, 1)),
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(FrameOfBehavioursThatOverrideNothing)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void MessageByNameToTenComponents(benchmark::State& state) {
    Engine_ engine;
    Engine::SceneObject* o = Engine::SceneObject::Create("target");
    for (int i = 0; i < 10; ++i) o->AddComponent<Spinner>();
    for (auto _ : state) o->SendMessage("OnPing", 1);
    benchmark::DoNotOptimize(o->GetComponent<Spinner>()->pings);
    state.counters["per receiver"] = benchmark::Counter(10, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(MessageByNameToTenComponents);

// A broadcast from a root over 100 children, each with two receivers.
void BroadcastToTwoHundredComponents(benchmark::State& state) {
    Engine_ engine;
    Engine::SceneObject* root = Engine::SceneObject::Create("root");
    for (int i = 0; i < 100; ++i) {
        Engine::SceneObject* child = Engine::SceneObject::Create("child");
        child->transform()->SetParent(root->transform());
        child->AddComponent<Holder>();
        child->AddComponent<Holder>();
    }
    for (auto _ : state) root->BroadcastMessage("OnPing", 1);
    state.counters["per receiver"] = benchmark::Counter(200, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BroadcastToTwoHundredComponents);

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
