// The engine core's costs: a frame of updating behaviours, of behaviours that override no frame call, a message sent
// by name, copying a template, finding a component by type.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>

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

// Seven registered behaviour types, two levels below Behaviour like most of the game's, for an object of eight
// components (the transform first); the last is the one the look-ups ask for.
class Part : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Part, Engine::Behaviour>("BenchPart");
        return info;
    }
};
template <int N>
class PartOf : public Part {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<PartOf, Part>("BenchPart" + std::to_string(N));
        return info;
    }
};
using Wanted = PartOf<7>;
using Absent = PartOf<8>;  // registered, never added

template <int... N>
void RegisterParts(std::integer_sequence<int, N...>) {
    (Engine::RegisterType<PartOf<N + 1>>(), ...);
}

// The look-up as it was: the first component dynamic_cast accepts.
template <class T>
T* CastWalk(const Engine::SceneObject* object) {
    for (Engine::Component* c : object->components())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

struct Engine_ {
    Engine_() {
        Engine::RegisterType<Spinner>();
        Engine::RegisterType<Holder>();
        Engine::RegisterType<Part>();
        RegisterParts(std::make_integer_sequence<int, 8>{});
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

Engine::SceneObject* ObjectOfEightComponents() {
    Engine::SceneObject* o = Engine::SceneObject::Create("parts");
    o->AddComponent<PartOf<1>>();
    o->AddComponent<PartOf<2>>();
    o->AddComponent<PartOf<3>>();
    o->AddComponent<PartOf<4>>();
    o->AddComponent<PartOf<5>>();
    o->AddComponent<PartOf<6>>();
    o->AddComponent<Wanted>();
    return o;
}

// GetComponent of a registered type on an object of eight components, found last (hit) or not there (miss), beside
// the dynamic_cast walk it replaced, in the same run.
void GetComponentHit(benchmark::State& state) {
    Engine_ engine;
    const Engine::SceneObject* o = ObjectOfEightComponents();
    for (auto _ : state) benchmark::DoNotOptimize(o->GetComponent<Wanted>());
}
BENCHMARK(GetComponentHit);

void GetComponentMiss(benchmark::State& state) {
    Engine_ engine;
    const Engine::SceneObject* o = ObjectOfEightComponents();
    for (auto _ : state) benchmark::DoNotOptimize(o->GetComponent<Absent>());
}
BENCHMARK(GetComponentMiss);

void DynamicCastWalkHit(benchmark::State& state) {
    Engine_ engine;
    const Engine::SceneObject* o = ObjectOfEightComponents();
    for (auto _ : state) benchmark::DoNotOptimize(CastWalk<Wanted>(o));
}
BENCHMARK(DynamicCastWalkHit);

void DynamicCastWalkMiss(benchmark::State& state) {
    Engine_ engine;
    const Engine::SceneObject* o = ObjectOfEightComponents();
    for (auto _ : state) benchmark::DoNotOptimize(CastWalk<Absent>(o));
}
BENCHMARK(DynamicCastWalkMiss);

}  // namespace

BENCHMARK_MAIN();
