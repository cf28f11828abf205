// The order of lifecycle calls as objects are made, activated, enabled, disabled and destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

using Engine::Object;
using Engine::SceneObject;
using Testing::Probe;
using Testing::Trace;

namespace {

// Records every lifecycle call that probe components receive and compares the recorded order with
// the expected one. A test makes objects, changes their active and enabled flags or destroys them,
// steps some frames, and then reads the shared trace, either whole or without the per-frame calls.
// Many scripts deactivate an object before adding probes, so that labels and listeners are in
// place before Awake runs. Listeners let a probe act in the middle of a call, which tests changes
// made while the engine is still waking or updating objects.
class LifecycleTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Testing::RegisterProbes();
        Trace().clear();
        Engine::Time::fixedDeltaTime(10.0f);  // no fixed steps unless a test asks for them
    }

    // The trace without the per-frame calls, which tests of order between frames check on their own.
    static std::vector<std::string> Calls() {
        // Matching on "Update" drops Update, LateUpdate and FixedUpdate at once, so scripts may
        // step any number of frames without changing the expected list.
        std::vector<std::string> calls;
        for (const auto& e : Trace())
            if (e.find("Update") == std::string::npos) calls.push_back(e);
        return calls;
    }

    // The label is set only after AddComponent returns, so Awake is traced under this label only
    // if the object is inactive at the time of the call.
    static Probe* AddProbe(SceneObject* o, const std::string& label) {
        auto* p = o->AddComponent<Probe>();
        p->label = label;
        return p;
    }
};

struct LifecycleCase {
    const char* name;
    std::function<void(Engine::Testing::EngineTest&)> script;
    std::vector<std::string> expected;
};

// The probes record their label, which is set after AddComponent returns, so Awake and OnEnable that run inside
// AddComponent record the default label "probe".
class LifecycleOrder : public LifecycleTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_F(LifecycleTest, ActiveObjectWakesInsideAddComponentAndStartsNextFrame) {
    SceneObject* o = SceneObject::Create("a");
    o->AddComponent<Probe>();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"probe:Awake", "probe:OnEnable"}));
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"probe:Awake", "probe:OnEnable", "probe:Start", "probe:Update",
                                                 "probe:LateUpdate"}));
    Step();
    // Five lines from the first frame plus two from the second make seven.
    EXPECT_EQ(Trace().size(), 7u) << "Start runs once; the second frame adds Update and LateUpdate only";
}

TEST_F(LifecycleTest, OrderAcrossActivationAndEnabling) {
    struct Case {
        const char* name;
        std::function<void(LifecycleTest&)> script;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"inactive object wakes when activated",
         [](LifecycleTest& t) {
             SceneObject* o = SceneObject::Create("o");
             o->SetActive(false);
             AddProbe(o, "p");
             // The marker separates what happened before it from what came after. It stands first
             // in the expected list, so adding a probe to an inactive object runs nothing.
             Trace().push_back("--");
             o->SetActive(true);
             t.Step();
         },
         {"--", "p:Awake", "p:OnEnable", "p:Start"}},
        {"disabled component wakes but is not enabled or started",
         [](LifecycleTest& t) {
             SceneObject* o = SceneObject::Create("o");
             o->SetActive(false);
             Probe* p = AddProbe(o, "p");
             // Awake depends on the object being active, not on the component being enabled;
             // OnEnable and Start wait until the component is enabled.
             p->enabled(false);
             o->SetActive(true);
             t.Step();
             Trace().push_back("--");
             p->enabled(true);
             t.Step();
         },
         {"p:Awake", "--", "p:OnEnable", "p:Start"}},
        {"child of an inactive parent wakes with the parent",
         [](LifecycleTest& t) {
             SceneObject* parent = SceneObject::Create("parent");
             parent->SetActive(false);
             SceneObject* child = SceneObject::Create("child");
             child->transform()->SetParent(parent->transform());
             AddProbe(parent, "P");
             AddProbe(child, "C");
             // One call wakes the whole subtree from the top down. Each probe gets Awake and
             // OnEnable together, and both Starts wait for the next frame.
             parent->SetActive(true);
             t.Step();
         },
         {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "P:Start", "C:Start"}},
        {"an inactive child stays asleep when its parent activates",
         [](LifecycleTest& t) {
             SceneObject* parent = SceneObject::Create("parent");
             parent->SetActive(false);
             SceneObject* child = SceneObject::Create("child");
             child->transform()->SetParent(parent->transform());
             child->SetActive(false);
             AddProbe(child, "C");
             parent->SetActive(true);
             t.Step();
             Trace().push_back("--");
             // No step follows, so the expected list ends with OnEnable and has no Start.
             child->SetActive(true);
         },
         {"--", "C:Awake", "C:OnEnable"}},
        {"deactivating and reactivating neither wakes nor starts again",
         [](LifecycleTest& t) {
             SceneObject* o = SceneObject::Create("o");
             o->SetActive(false);
             AddProbe(o, "p");
             o->SetActive(true);
             t.Step();
             // The object has already woken and started, so this round trip may add one OnDisable
             // and one OnEnable and nothing else.
             o->SetActive(false);
             o->SetActive(true);
             t.Step();
         },
         {"p:Awake", "p:OnEnable", "p:Start", "p:OnDisable", "p:OnEnable"}},
        {"disabled and enabled again before the first frame starts once",
         [](LifecycleTest& t) {
             SceneObject* o = SceneObject::Create("o");
             o->SetActive(false);
             Probe* p = AddProbe(o, "p");
             o->SetActive(true);
             // The pending Start must survive this switch without being booked twice. Two frames
             // are stepped so that a second Start would show.
             p->enabled(false);
             p->enabled(true);
             t.Step(2);
         },
         {"p:Awake", "p:OnEnable", "p:OnDisable", "p:OnEnable", "p:Start"}},
        {"a component disabled until the object is destroyed is woken, so it gets OnDestroy only",
         [](LifecycleTest& t) {
             SceneObject* o = SceneObject::Create("o");
             o->SetActive(false);
             Probe* p = AddProbe(o, "p");
             // Disabled before the object wakes, so OnEnable never runs and destruction has no
             // OnDisable to pair with it.
             p->enabled(false);
             o->SetActive(true);
             Object::Destroy(o);
             t.Step();
         },
         {"p:Awake", "p:OnDestroy"}},
        {"an object that never woke is destroyed without calls",
         [](LifecycleTest& t) {
             SceneObject* o = SceneObject::Create("o");
             o->SetActive(false);
             AddProbe(o, "p");
             // OnDestroy answers an earlier Awake. This probe had none, so even its destruction
             // stays silent.
             Object::Destroy(o);
             t.Step();
         },
         {}},
        {"parent activation deactivated by a child's Awake stops the rest",
         [](LifecycleTest& t) {
             SceneObject* parent = SceneObject::Create("parent");
             parent->SetActive(false);
             Probe* first = AddProbe(parent, "A");
             AddProbe(parent, "B");
             // Both probes sit on the parent itself. The first one turns the object off during its
             // own Awake, so its OnEnable is skipped and the second probe is never woken.
             first->onEvent = [parent](Probe&, const std::string& e) {
                 if (e == "Awake") parent->SetActive(false);
             };
             parent->SetActive(true);
             t.Step();
         },
         {"A:Awake"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cleanup after the previous case writes calls of its own, which must not count for
        // this one.
        Trace().clear();
        c.script(*this);
        EXPECT_EQ(Calls(), c.expected);
        // Find returns null for an object that its script has destroyed, hence the check before
        // destroying.
        for (const auto& o : std::vector<SceneObject*>{SceneObject::Find("o"), SceneObject::Find("parent")})
            if (o) Object::DestroyImmediate(o);
        Step();
    }
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrderAfterStartsAndBeforeLateUpdates) {
    SceneObject* o = SceneObject::Create("o");
    o->SetActive(false);
    AddProbe(o, "1");
    // This object is active, so its probe wakes at once, before the other two, and is relabelled
    // afterwards. Its place between "1" and "3" below shows that frames follow the order of
    // creation and not of waking.
    AddProbe(SceneObject::Create("other"), "x")->label = "2";
    AddProbe(o, "3");
    o->SetActive(true);
    // Drops the waking calls, so the comparison covers exactly one frame.
    Trace().clear();
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"1:Start", "2:Start", "3:Start", "1:Update", "2:Update", "3:Update",
                                                 "1:LateUpdate", "2:LateUpdate", "3:LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectDestroyedDuringAwakeNeverStarts) {
    SceneObject* o = SceneObject::Create("o");
    o->SetActive(false);
    Probe* p = AddProbe(o, "p");
    // Destroying the object inside Awake also cancels the OnEnable that would have followed, so
    // the trace goes straight from Awake to OnDestroy.
    p->onEvent = [o](Probe&, const std::string& e) {
        if (e == "Awake") Object::Destroy(o);
    };
    o->SetActive(true);
    // Two frames, so that a Start still pending would have time to appear.
    Step(2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"p:Awake", "p:OnDestroy"}));
    EXPECT_EQ(SceneObject::Find("o"), nullptr);
}

TEST_F(LifecycleTest, ComponentMadeDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    SceneObject* o = SceneObject::Create("o");
    Probe* maker = AddProbe(o, "maker");
    // Lets the maker start first, so the traced frames below hold no Start of its own.
    Step();
    // The exact comparison with "Update" ignores LateUpdate, and clearing the listener limits this
    // to one new probe.
    maker->onEvent = [](Probe& self, const std::string& e) {
        if (e != "Update") return;
        self.onEvent = nullptr;
        self.sceneObject()->AddComponent<Probe>();
    };
    Trace().clear();
    Step();
    // The new probe wakes inside the maker's Update but gets no LateUpdate in the same frame,
    // because it has not started yet.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"maker:Update", "probe:Awake", "probe:OnEnable", "maker:LateUpdate"}));
    Trace().clear();
    Step();
    // The new probe's Start comes before the older maker's Update, so all pending starts are done
    // before the first update of a frame.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"probe:Start", "maker:Update", "probe:Update", "maker:LateUpdate",
                                                 "probe:LateUpdate"}));
}

TEST_F(LifecycleTest, FixedUpdateRunsOncePerFixedStepOfScaledTime) {
    AddProbe(SceneObject::Create("o"), "p");
    Step();  // start
    Trace().clear();
    // Shortened only after the probe has started, from the 10 s of the fixture. The 0.05 s and
    // 0.01 s below make 0.06 s, or three steps of 0.02 s.
    Engine::Time::fixedDeltaTime(0.02f);
    StepSeconds(0.05f);  // two fixed steps, 0.01 s carried over
    StepSeconds(0.01f);  // a third
    int fixed = 0;
    // The comparison counts as 1 or 0, so the sum is the number of matching lines.
    for (const auto& e : Trace()) fixed += e == "p:FixedUpdate";
    EXPECT_EQ(fixed, 3);
    Trace().clear();
    Engine::Time::timeScale(0);
    // At normal speed 0.1 s would cover five fixed steps, so finding none shows that they follow
    // scaled time.
    StepSeconds(0.1f);
    for (const auto& e : Trace()) EXPECT_NE(e, "p:FixedUpdate") << "no fixed steps while time is frozen";
}
