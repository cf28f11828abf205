// The engine core's costs: a frame of updating behaviours, of behaviours that override no frame call, messages (to
// one receiver with the argument kinds the game sends, resolved once or by name, to ten and to two hundred), copying
// a template, finding a component by type on an object and over the world, and a deep child's world position.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>
#include <type_traits>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/MessageName.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"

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
// One receiver of each argument kind a send to one object carries in play: a count, a position, a clip event's text.
class Listener : public Engine::Behaviour {
public:
    int count = 0;
    Engine::Vector3 position{0, 0, 0};
    std::size_t textLength = 0;
    void OnCount(int value) { count += value; }
    void OnPosition(Engine::Vector3 value) { position += value; }
    void OnText(std::string value) { textLength += value.size(); }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Listener, Engine::Behaviour>("BenchListener")
                                     .Message("OnCount", &Listener::OnCount)
                                     .Message("OnPosition", &Listener::OnPosition)
                                     .Message("OnText", &Listener::OnText);
        return info;
    }
};

struct Engine_ {
    Engine_() {
        Engine::RegisterTypes();  // the engine's own, the transform among them, as the game registers them
        Engine::RegisterType<Spinner>();
        Engine::RegisterType<Holder>();
        Engine::RegisterType<Part>();
        RegisterParts(std::make_integer_sequence<int, 8>{});
        Engine::RegisterType<Listener>();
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

// The argument kinds, each sent as the game sends it: built at the call site for every send.
struct IntArgument {
    static void Send(Engine::SceneObject* o, int i) { o->SendMessage(Engine::Msg<"OnCount">, i); }
    static void SendByName(Engine::SceneObject* o, int i) { o->SendMessage("OnCount", i); }
};
struct Vector3Argument {
    static void Send(Engine::SceneObject* o, int i) {
        o->SendMessage(Engine::Msg<"OnPosition">, Engine::Vector3(static_cast<float>(i), 1, 2));
    }
    static void SendByName(Engine::SceneObject* o, int i) {
        o->SendMessage("OnPosition", Engine::Vector3(static_cast<float>(i), 1, 2));
    }
};
struct StringArgument {
    static void Send(Engine::SceneObject* o, int) { o->SendMessage(Engine::Msg<"OnText">, "Footstep"); }
    static void SendByName(Engine::SceneObject* o, int) { o->SendMessage("OnText", "Footstep"); }
};
struct Resolved {};
struct ByName {};

// A send to an object whose one receiver takes the argument; the object also holds its transform, as every object
// does. The name is resolved once at the call site (Resolved) or looked up from its text on each send (ByName,
// the form of names that come from data).
template <class Kind, class Form>
void MessageToOneReceiver(benchmark::State& state) {
    Engine_ engine;
    Engine::SceneObject* o = Engine::SceneObject::Create("target");
    auto* listener = o->AddComponent<Listener>();
    int i = 0;
    for (auto _ : state) {
        if constexpr (std::is_same_v<Form, Resolved>)
            Kind::Send(o, ++i);
        else
            Kind::SendByName(o, ++i);
    }
    benchmark::DoNotOptimize(listener->count);
    benchmark::DoNotOptimize(listener->position);
    benchmark::DoNotOptimize(listener->textLength);
}
BENCHMARK_TEMPLATE(MessageToOneReceiver, IntArgument, Resolved);
BENCHMARK_TEMPLATE(MessageToOneReceiver, IntArgument, ByName);
BENCHMARK_TEMPLATE(MessageToOneReceiver, Vector3Argument, Resolved);
BENCHMARK_TEMPLATE(MessageToOneReceiver, Vector3Argument, ByName);
BENCHMARK_TEMPLATE(MessageToOneReceiver, StringArgument, Resolved);
BENCHMARK_TEMPLATE(MessageToOneReceiver, StringArgument, ByName);

// The anchor for the sends above: the receiver's method called straight through its registration table entry with
// an argument made for each call, without finding the receiver.
void ReceiverCalledThroughItsTable(benchmark::State& state) {
    Engine_ engine;
    Engine::SceneObject* o = Engine::SceneObject::Create("target");
    auto* listener = o->AddComponent<Listener>();
    const Engine::MessageInfo* receiver = Listener::Type().FindMessage(Engine::Msg<"OnCount">);
    int i = 0;
    for (auto _ : state) {
        const Engine::Argument argument(++i);
        if (receiver->accepts(argument)) receiver->invoke(listener, argument);
    }
    benchmark::DoNotOptimize(listener->count);
}
BENCHMARK(ReceiverCalledThroughItsTable);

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

void MessageResolvedToTenComponents(benchmark::State& state) {
    Engine_ engine;
    Engine::SceneObject* o = Engine::SceneObject::Create("target");
    for (int i = 0; i < 10; ++i)
        o->AddComponent<Spinner>();
    for (auto _ : state)
        o->SendMessage(Engine::Msg<"OnPing">, 1);
    benchmark::DoNotOptimize(o->GetComponent<Spinner>()->pings);
    state.counters["per receiver"] =
        benchmark::Counter(10, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(MessageResolvedToTenComponents);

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

// FindObjectsOfType of a type two objects hold in a world of 2,000 objects of eight components each (about the
// size of a level in play), beside the walk over every component of the world it replaced.
void FindObjectsOfTwoInALevel(benchmark::State& state) {
    Engine_ engine;
    for (int i = 0; i < 2000; ++i) {
        Engine::SceneObject* o = ObjectOfEightComponents();
        if (i % 1000 != 0) Engine::Object::DestroyImmediate(o->GetComponent<Wanted>());
    }
    for (auto _ : state) benchmark::DoNotOptimize(Engine::FindObjectsOfType<Wanted>());
    state.counters["found"] = static_cast<double>(Engine::FindObjectsOfType<Wanted>().size());
}
BENCHMARK(FindObjectsOfTwoInALevel);

void WalkOverEveryComponentOfALevel(benchmark::State& state) {
    Engine_ engine;
    for (int i = 0; i < 2000; ++i) {
        Engine::SceneObject* o = ObjectOfEightComponents();
        if (i % 1000 != 0) Engine::Object::DestroyImmediate(o->GetComponent<Wanted>());
    }
    for (auto _ : state) {
        std::vector<Wanted*> found;
        for (Engine::Component* c : Engine::AllSceneComponents(false))
            if (auto* w = dynamic_cast<Wanted*>(c)) found.push_back(w);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(WalkOverEveryComponentOfALevel);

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

// One component sorted by kind, as the animation graph sorts its nodes: by the type table, and by dynamic_cast (the
// anchor). The component is a Wanted, asked as a Wanted (hit) and as an Absent (miss).
void ComponentCastOfOne(benchmark::State& state) {
    Engine_ engine;
    Engine::Component* c = ObjectOfEightComponents()->GetComponent<Wanted>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(Engine::ComponentCast<Wanted>(c));
        benchmark::DoNotOptimize(Engine::ComponentCast<Absent>(c));
    }
}
BENCHMARK(ComponentCastOfOne);

void DynamicCastOfOne(benchmark::State& state) {
    Engine_ engine;
    Engine::Component* c = ObjectOfEightComponents()->GetComponent<Wanted>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(dynamic_cast<Wanted*>(c));
        benchmark::DoNotOptimize(dynamic_cast<Absent*>(c));
    }
}
BENCHMARK(DynamicCastOfOne);

// Reading 1,000 refs to live components, beside reading the same components through plain pointers (the anchor):
// what a ref costs each time game code follows one.
void RefsFollowed(benchmark::State& state) {
    Engine_ engine;
    std::vector<Engine::Ref<Engine::Transform>> refs;
    for (int i = 0; i < 1000; ++i) refs.emplace_back(Engine::SceneObject::Create("held")->transform());
    for (auto _ : state) {
        std::size_t live = 0;
        for (const auto& ref : refs) live += ref.get() != nullptr;
        benchmark::DoNotOptimize(live);
    }
    state.counters["per ref"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(RefsFollowed);

void PointersFollowed(benchmark::State& state) {
    Engine_ engine;
    std::vector<Engine::Transform*> pointers;
    for (int i = 0; i < 1000; ++i) pointers.push_back(Engine::SceneObject::Create("held")->transform());
    for (auto _ : state) {
        std::size_t live = 0;
        for (Engine::Transform* p : pointers) {
            benchmark::DoNotOptimize(p);
            live += p != nullptr;
        }
        benchmark::DoNotOptimize(live);
    }
    state.counters["per ref"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(PointersFollowed);

// The world position of the last of a chain of eight transforms, as a bone's child (a held weapon, a muzzle) is read:
// read again with nothing moved (Still), or after the chain's root moved (RootMoved), when the kept poses below it
// are worked out again.
template <bool RootMoved>
void WorldPositionOfADeepChild(benchmark::State& state) {
    Engine_ engine;
    Engine::Transform* root = Engine::SceneObject::Create("root")->transform();
    Engine::Transform* leaf = root;
    for (int i = 0; i < 7; ++i) {
        Engine::Transform* next = Engine::SceneObject::Create("link")->transform();
        next->SetParent(leaf, false);
        next->localPosition(Engine::Vector3(0, 0.1f, 0.2f));
        next->localRotation(Engine::Euler(5, 10, 0));
        leaf = next;
    }
    float x = 0;
    for (auto _ : state) {
        if constexpr (RootMoved) root->localPosition(Engine::Vector3(x += 0.001f, 0, 0));
        benchmark::DoNotOptimize(leaf->position());
    }
}
BENCHMARK_TEMPLATE(WorldPositionOfADeepChild, false)->Name("WorldPositionOfADeepChild/Still");
BENCHMARK_TEMPLATE(WorldPositionOfADeepChild, true)->Name("WorldPositionOfADeepChild/RootMoved");

}  // namespace

BENCHMARK_MAIN();
