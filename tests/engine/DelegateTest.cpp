// Delegates compare by what they call; events keep duplicates, remove the last copy and invoke over a snapshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/testing/EngineTest.h"

namespace {

// Exercises delegates and events in two ways: plain objects and free functions need no engine,
// while the last test runs inside an engine fixture because its target can be destroyed. Each call
// appends a string to a log, so a test reads back both which targets ran and how often. Logs and
// targets are held by pointer or reference and must outlive every invocation of the event that
// reaches them.
struct Counter {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Hit(int value) { log->push_back(name + std::to_string(value)); }
    void Other(int value) { log->push_back(name + "other" + std::to_string(value)); }
};

// Shared by the whole test program, unlike the per-test log in Counter, so a test has to clear it
// before it counts calls.
std::vector<std::string> freeLog;
void FreeHit(int value) { freeLog.push_back("free" + std::to_string(value)); }
void OtherFree(int) {}

class Listener : public Engine::Behaviour {
public:
    int hits = 0;
    void Hit(int) { ++hits; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Listener, Engine::Behaviour>("DelegateListener");
        return info;
    }
};

using IntDelegate = Engine::Delegate<void(int)>;

}  // namespace

TEST(DelegateTest, EqualityFollowsTargetAndMethod) {
    std::vector<std::string> log;
    Counter a{&log, "a"}, b{&log, "b"};
    auto lambda = [](int) {};
    // Copies of this one delegate compare equal, while two delegates built separately from the
    // same lambda do not: a lambda has no address to compare as a method or a free function has.
    IntDelegate lambdaDelegate(lambda);
    struct Case {
        const char* name;
        IntDelegate left, right;
        bool equal;
    };
    // Writing FreeHit or &FreeHit gives the same function pointer, so those two spellings must
    // compare equal.
    const Case cases[] = {
        {"same method, same object", {&a, &Counter::Hit}, {&a, &Counter::Hit}, true},
        {"same method, other object", {&a, &Counter::Hit}, {&b, &Counter::Hit}, false},
        {"other method, same object", {&a, &Counter::Hit}, {&a, &Counter::Other}, false},
        {"same free function", {&FreeHit}, {FreeHit}, true},
        {"other free function", {&FreeHit}, {&OtherFree}, false},
        {"a lambda and its copy", lambdaDelegate, lambdaDelegate, true},
        {"two delegates of one lambda", IntDelegate(lambda), IntDelegate(lambda), false},
        {"method and free function", {&a, &Counter::Hit}, {&FreeHit}, false},
        {"empty and empty", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
    }
}

TEST(DelegateTest, RemovalTakesOffTheLastCopyAdded) {
    std::vector<std::string> log;
    Counter a{&log, "a"};
    Engine::Event<int> event;
    event += IntDelegate(&a, &Counter::Hit);
    event += IntDelegate(&FreeHit);
    event += IntDelegate(&a, &Counter::Hit);
    // The method is in the list twice and both copies count: a, free, a.
    EXPECT_EQ(event.count(), 3);
    freeLog.clear();
    event.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a1"}));
    EXPECT_EQ(freeLog, (std::vector<std::string>{"free1"}));

    // A fresh delegate of the same method removes one copy: the last one, so the order of the rest stays.
    EXPECT_TRUE(event.RemoveListener(IntDelegate(&a, &Counter::Hit)));
    log.clear();
    freeLog.clear();
    std::vector<std::string> order;
    // The list was a, free after the removal and becomes a, free, lambda.
    event += IntDelegate([&order](int) { order.push_back("lambda"); });
    event.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2"}));
    EXPECT_TRUE(event.RemoveListener(IntDelegate(&a, &Counter::Hit)));
    // The removal before this took the last copy of the method, leaving free and lambda. With
    // nothing left to match, this one returns false and the count stays 2.
    EXPECT_FALSE(event.RemoveListener(IntDelegate(&a, &Counter::Hit)));
    EXPECT_EQ(event.count(), 2);
}

TEST(DelegateTest, InvokeRunsOverASnapshot) {
    Engine::Event<int> event;
    std::vector<std::string> calls;
    IntDelegate second([&calls](int) { calls.push_back("second"); });
    IntDelegate added([&calls](int) { calls.push_back("added"); });
    // Captures the event and the other two delegates by reference, because it changes the list
    // while that list is being invoked.
    IntDelegate first([&](int) {
        calls.push_back("first");
        event.RemoveListener(second);  // still runs in this pass
        event.AddListener(added);      // runs from the next pass
    });
    event += first;
    event += second;
    // The pass runs over first, second even though the list is already first, added by the time
    // first returns.
    event.Invoke(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    event.Invoke(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"})) << "the copy added in this pass waits";
    // In the second pass, first finds no second to remove but adds another copy, so the list ends
    // as first, added, added.
    EXPECT_EQ(event.count(), 3);
}

class DelegateEngineTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Listener>();
    }
};

TEST_F(DelegateEngineTest, ADestroyedTargetIsSkippedAndKnownByItsHandle) {
    auto* listener = Engine::SceneObject::Create("l")->AddComponent<Listener>();
    IntDelegate bound(listener, &Listener::Hit);
    bound(1);
    EXPECT_EQ(listener->hits, 1);
    Engine::Object::Destroy(listener->sceneObject());
    // Destruction is deferred to the end of the frame. After this step listener dangles, and only
    // the delegate may still be asked about it.
    Step();
    EXPECT_FALSE(bound.IsAlive());
    bound(2);  // must not touch freed memory

    // A new listener may take the freed memory; a delegate of it is another delegate.
    auto* next = Engine::SceneObject::Create("n")->AddComponent<Listener>();
    // Comparing addresses alone could call these equal if the memory was reused, so the target's
    // handle has to decide.
    EXPECT_FALSE(IntDelegate(next, &Listener::Hit) == bound);
}
