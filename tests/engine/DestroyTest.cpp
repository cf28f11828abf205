// Deferred and immediate destruction, and refs that read null once an object is really gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

using Engine::Object;
using Engine::Ref;
using Engine::SceneObject;
using Testing::Probe;
using Testing::Trace;

namespace {

// Checks when destroyed objects really go away, by watching the calls that labelled probes write
// to a shared trace as "label:Call". Destroy takes effect at the end of the frame, so tests call
// Step before they expect a Ref to read null; DestroyImmediate acts at once unless the object's
// own code is running. SetUp empties the trace, and tests that step once to get past the start-up
// calls empty it again before the part they measure.
class DestroyTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Testing::RegisterProbes();
        Trace().clear();
        // Frames last 1/60 s, so a 10 s fixed step is 600 frames away and no FixedUpdate turns up
        // in the exact traces compared below.
        Engine::Time::fixedDeltaTime(10.0f);
    }

    // The label is set after AddComponent returns, so a call made while the component is being
    // added runs before it has this label.
    static Probe* Labelled(SceneObject* o, std::string label) {
        auto* p = o->AddComponent<Probe>();
        p->label = std::move(label);
        return p;
    }

    // Counts exact matches of the whole string, so "P:OnDestroy" does not count an entry with
    // another label or call.
    static int CountOf(const std::string& event) {
        return static_cast<int>(std::count(Trace().begin(), Trace().end(), event));
    }
};

}  // namespace

TEST_F(DestroyTest, DestroyInsideUpdateKeepsTheObjectReadableUntilTheFrameEnds) {
    Probe* killer = Labelled(SceneObject::Create("killer"), "killer");
    SceneObject* victim = SceneObject::Create("victim");
    Probe* v = Labelled(victim, "victim");
    Ref<SceneObject> ref(victim);
    Step();
    bool readableAfterDestroy = false;
    // The killer was made before the victim, so its Update comes first in the frame. That is why
    // the victim is expected to get no Update at all in this one.
    killer->onEvent = [&](Probe&, const std::string& e) {
        if (e == "Update") {
            Object::Destroy(victim);
            readableAfterDestroy =
                ref != nullptr && ref->name() == "victim" && victim->isDestroyed() && v->isDestroyed();
        }
        // Narrows the earlier result instead of replacing it: the ref must resolve in Update and
        // still resolve in LateUpdate of the same frame.
        if (e == "LateUpdate") readableAfterDestroy = readableAfterDestroy && ref != nullptr;
    };
    Trace().clear();
    Step();
    EXPECT_TRUE(readableAfterDestroy);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(CountOf("victim:Update"), 0) << "an object on its way out is not updated";
    EXPECT_EQ(CountOf("victim:OnDisable"), 1);
    EXPECT_EQ(CountOf("victim:OnDestroy"), 1);
}

TEST_F(DestroyTest, RefStaysNullWhenANewObjectReusesTheSlot) {
    SceneObject* first = SceneObject::Create("first");
    Ref<SceneObject> stale(first);
    Object::DestroyImmediate(first);
    EXPECT_EQ(stale, nullptr);
    // Make objects until one takes the freed handle slot.
    std::vector<SceneObject*> made;
    // Several objects are made because the freed slot need not be the first one handed out again.
    for (int i = 0; i < 8; ++i) made.push_back(SceneObject::Create("next"));
    bool reused = false;
    // A Ref keeps its handle after its object is gone, so the old index can still be compared. The
    // generation is what tells the old object from the new one in the same slot.
    for (SceneObject* o : made) reused = reused || o->handle().index == stale.handle().index;
    EXPECT_TRUE(reused) << "the test needs a reused slot to mean anything";
    EXPECT_EQ(stale, nullptr);
    EXPECT_EQ(stale.get(), nullptr);
}

TEST_F(DestroyTest, RefsResolveWhileTheHandleTableGrowsAndForgedHandlesReadNull) {
    SceneObject* first = SceneObject::Create("first");
    const Ref<SceneObject> early(first);
    // Far more objects than any test before made, so the table outgrows its storage at least once.
    std::vector<Ref<SceneObject>> made;
    std::uint32_t highest = 0;
    for (int i = 0; i < 20000; ++i) {
        made.emplace_back(SceneObject::Create("burst"));
        // Remembers the largest index handed out, so a handle well past it can be forged below.
        highest = std::max(highest, made.back().handle().index);
    }
    // A handle made before the growth must still lead to the same object, whatever happened to the
    // table's storage.
    EXPECT_EQ(early.get(), first);
    for (const auto& ref : made) ASSERT_NE(ref.get(), nullptr) << "slot " << ref.handle().index;
    EXPECT_EQ(made.back()->name(), "burst");

    const Engine::ObjectHandle live = first->handle();
    struct Case {
        const char* what;
        Engine::ObjectHandle handle;
    };
    // Each handle is wrong in one way. If the live one were index 5, generation 3, then 5 with
    // generation 2 or 4 must fail as well. The largest 32-bit index would wrap to 0 if one were
    // added to it, so it also tests the bounds check.
    const Case forged[] = {
        {"the null handle", {}},
        {"slot 0 with a generation", {0, 1}},
        {"a live slot with an older generation", {live.index, live.generation - 1}},
        {"a live slot with a newer generation", {live.index, live.generation + 1}},
        {"a slot past the table", {highest + 1000000, 1}},
        {"the largest index", {0xffffffffu, 1}},
    };
    for (const Case& c : forged) EXPECT_EQ(Object::Resolve(c.handle), nullptr) << c.what;
    // The live handle still resolves after the forged lookups.
    EXPECT_EQ(Object::Resolve(live), first);
}

TEST_F(DestroyTest, DestroyingAParentDestroysItsChildrenOnce) {
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child");
    SceneObject* grandchild = SceneObject::Create("grandchild");
    child->transform()->SetParent(parent->transform());
    grandchild->transform()->SetParent(child->transform());
    Labelled(parent, "P");
    Labelled(child, "C");
    Labelled(grandchild, "G");
    Ref<SceneObject> g(grandchild);
    // The child is queued by itself, then reached again through its parent, and the grandchild is
    // reached through both and then named directly. Each may still get its OnDisable and OnDestroy
    // only once.
    Object::Destroy(child);
    Object::Destroy(parent);
    Object::Destroy(grandchild);
    Step();
    for (const char* label : {"P", "C", "G"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(CountOf(std::string(label) + ":OnDestroy"), 1);
        EXPECT_EQ(CountOf(std::string(label) + ":OnDisable"), 1);
    }
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(SceneObject::Find("parent"), nullptr);
}

TEST_F(DestroyTest, DestroyingAComponentLeavesItsObject) {
    SceneObject* o = SceneObject::Create("o");
    Probe* a = Labelled(o, "A");
    Labelled(o, "B");
    Object::Destroy(a);
    EXPECT_EQ(o->GetComponents<Probe>().size(), 2u) << "still there until the frame ends";
    Step();
    // ASSERT rather than EXPECT, because the next line dereferences the remaining probe.
    ASSERT_EQ(o->GetComponents<Probe>().size(), 1u);
    EXPECT_EQ(o->GetComponent<Probe>()->label, "B");
    EXPECT_EQ(CountOf("A:OnDestroy"), 1);
    EXPECT_EQ(CountOf("B:OnDestroy"), 0);
}

TEST_F(DestroyTest, ImmediateDestructionWaitsForTheObjectsOwnCodeToReturn) {
    SceneObject* o = SceneObject::Create("o");
    Probe* p = Labelled(o, "p");
    Step();
    bool aliveInsideOwnCall = false;
    p->onEvent = [&](Probe& self, const std::string& e) {
        // Only Update asks for the destruction, so the request is made once.
        if (e != "Update") return;
        Object::DestroyImmediate(self.sceneObject());
        // Reads self after the request: the probe's memory has to stay valid until its own
        // callback returns, and the object can still be found by name.
        aliveInsideOwnCall = self.label == "p" && SceneObject::Find("o") != nullptr;
    };
    Ref<SceneObject> ref(o);
    Trace().clear();
    Step();
    EXPECT_TRUE(aliveInsideOwnCall);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"p:Update", "p:OnDisable", "p:OnDestroy"}))
        << "gone right after its Update, before LateUpdate";
}

TEST_F(DestroyTest, ImmediateDestructionOfAnotherObjectHappensAtOnce) {
    SceneObject* other = SceneObject::Create("other");
    Labelled(other, "other");
    Probe* p = Labelled(SceneObject::Create("o"), "p");
    Step();
    Ref<SceneObject> ref(other);
    bool goneAtOnce = false;
    p->onEvent = [&](Probe&, const std::string& e) {
        if (e != "Update") return;
        // None of the other object's code is running here, so nothing holds the destruction back
        // and the ref reads null on the very next line.
        Object::DestroyImmediate(other);
        goneAtOnce = ref == nullptr;
    };
    Step();
    EXPECT_TRUE(goneAtOnce);
}

TEST_F(DestroyTest, DestroyingTwiceIsHarmless) {
    SceneObject* o = SceneObject::Create("o");
    Labelled(o, "p");
    Object::Destroy(o);
    Object::Destroy(o);
    Step();
    EXPECT_EQ(CountOf("p:OnDestroy"), 1);
}

TEST_F(DestroyTest, ShutdownDestroysEveryObjectWithItsCalls) {
    Labelled(SceneObject::Create("a"), "a");
    SceneObject* inactive = SceneObject::Create("b");
    Labelled(inactive, "b");
    // Disabled before the trace is cleared, so at shutdown b is owed only OnDestroy, while the
    // active a gets OnDisable first.
    inactive->SetActive(false);
    Step();
    Trace().clear();
    // Called by hand to run the shutdown inside the test, where its trace can be checked.
    TearDown();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a:OnDisable", "a:OnDestroy", "b:OnDestroy"}));
    SetUp();  // the fixture's TearDown runs again after the test
}
