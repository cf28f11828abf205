// Copies of scene objects: registered fields copied, refs into the copy re-pointed, everything else fresh.
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

using Engine::Object;
using Engine::Ref;
using Engine::SceneObject;
using Engine::Vector3;
using Testing::Probe;
using Testing::Trace;

namespace {

// Copies objects and compares each copy with its original, field by field and through the trace
// that the probes write when they wake. Originals are either templates, which stay asleep and out
// of searches, or live objects whose own calls must be cleared from the trace before copying. The
// trace is shared by all tests, so the fixture empties it before each one, and its contents after
// a copy show which parts went live and in what order.
class InstantiateTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Testing::RegisterProbes();
        Trace().clear();
        Engine::Time::fixedDeltaTime(10.0f);
    }
};

}  // namespace

TEST_F(InstantiateTest, RefsInsideTheCopyArePointedAtTheCopyAndOthersKept) {
    SceneObject* outside = SceneObject::Create("outside");
    SceneObject* original = SceneObject::CreateTemplate("Crate");
    SceneObject* lid = SceneObject::CreateTemplate("Lid");
    lid->transform()->SetParent(original->transform());
    auto* body = original->AddComponent<Probe>();
    auto* lidProbe = lid->AddComponent<Probe>();
    body->label = "body";
    body->counter = 7;
    // The body now refers to its own child and to that child's probe. Both lie inside the copied
    // hierarchy, so the copy must refer to its own versions of them.
    body->target = lid;
    body->peer = lidProbe;
    // Mixes inside, outside and inside in one list, so each element has to be re-pointed or kept
    // on its own merits and the order must survive.
    body->points = {lid->transform(), outside->transform(), original->transform()};
    lidProbe->label = "lid";
    lidProbe->target = outside;
    // Any value other than the default of 0 would do, since finding 0 in the copy then proves that
    // the field was not carried over.
    body->unregistered = 99;
    // Were this listener copied, it would also write to the trace when the copy wakes and break
    // the exact comparison below.
    body->onEvent = [](Probe&, const std::string&) { Trace().push_back("listener of the original"); };
    EXPECT_TRUE(Trace().empty()) << "a template never wakes";

    SceneObject* copy = Engine::Instantiate(original, Vector3(1, 2, 3), Engine::QuaternionIdentity);
    // Stops the test here on failure, because everything below reads through this pointer.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Crate (Clone)");
    ASSERT_EQ(copy->transform()->childCount(), 1);
    SceneObject* copiedLid = copy->transform()->GetChild(0)->sceneObject();
    // Only the root of a copy gets the suffix; children keep their names.
    EXPECT_EQ(copiedLid->name(), "Lid");
    auto* copiedBody = copy->GetComponent<Probe>();
    auto* copiedLidProbe = copiedLid->GetComponent<Probe>();

    EXPECT_EQ(copiedBody->label, "body");
    EXPECT_EQ(copiedBody->counter, 7);
    EXPECT_EQ(copiedBody->target.get(), copiedLid);
    EXPECT_EQ(copiedBody->peer.get(), copiedLidProbe);
    ASSERT_EQ(copiedBody->points.size(), 3u);
    EXPECT_EQ(copiedBody->points[0].get(), copiedLid->transform());
    EXPECT_EQ(copiedBody->points[1].get(), outside->transform()) << "a ref outside the copied hierarchy is kept";
    EXPECT_EQ(copiedBody->points[2].get(), copy->transform());
    EXPECT_EQ(copiedLidProbe->target.get(), outside);
    EXPECT_EQ(copiedBody->unregistered, 0) << "unregistered state is not copied";
    EXPECT_FALSE(copiedBody->onEvent) << "listeners are not copied";
    EXPECT_EQ(body->target.get(), lid) << "the original is untouched";

    // The labels are already "body" and "lid" in these lines, so the fields were copied before
    // Awake ran. The parent also finishes both of its calls before the child begins.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"body:Awake", "body:OnEnable", "lid:Awake", "lid:OnEnable"}))
        << "the copy wakes inside the call";
    EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(SceneObject::Find("Crate"), nullptr) << "templates are never found";
    EXPECT_EQ(SceneObject::Find("Crate (Clone)"), copy);
}

TEST_F(InstantiateTest, CopyKeepsActiveAndEnabledFlagsAndLocalPoses) {
    SceneObject* original = SceneObject::Create("o");
    original->transform()->position(Vector3(5, 0, 0));
    SceneObject* child = SceneObject::Create("child");
    child->transform()->SetParent(original->transform());
    child->transform()->localPosition(Vector3(0, 1, 0));
    // Deactivated before it gets its probe, so that probe has not woken in the original either.
    child->SetActive(false);
    auto* probe = original->AddComponent<Probe>();
    probe->enabled(false);
    child->AddComponent<Probe>()->label = "child";
    // The original's probe woke and was then disabled, and those lines must not mix with the
    // copy's.
    Trace().clear();

    SceneObject* copy = Engine::Instantiate(original);
    auto* copiedProbe = copy->GetComponent<Probe>();
    EXPECT_FALSE(copiedProbe->enabled());
    SceneObject* copiedChild = copy->transform()->GetChild(0)->sceneObject();
    EXPECT_FALSE(copiedChild->activeSelf());
    EXPECT_EQ(copy->transform()->position(), Vector3(5, 0, 0));
    // The copied parent stays at (5, 0, 0) because no position was passed, and the child's local
    // (0, 1, 0) adds to it.
    EXPECT_EQ(copiedChild->transform()->position(), Vector3(5, 1, 0));
    // Awake comes without OnEnable because the component is disabled on an active object. The
    // child's probe is silent because its object is inactive.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"probe:Awake"})) << "only the enabled parts of the copy go live";
}

TEST_F(InstantiateTest, ACopyUnderAParentTakesTheParentsScene) {
    SceneObject* holder = SceneObject::Create("holder");
    // Moves the parent to the scene for persistent objects, so a copy placed in the ordinary scene
    // would show up as a mismatch below.
    Object::DontDestroyOnLoad(holder);
    SceneObject* original = SceneObject::CreateTemplate("t");
    SceneObject* copy = Engine::Instantiate(original, Vector3(0, 0, 0), Engine::QuaternionIdentity, holder->transform());
    EXPECT_EQ(copy->transform()->parent(), holder->transform());
    EXPECT_EQ(copy->scene(), holder->scene());
    // The original is a template, which is never active in a scene, but its copy is.
    EXPECT_TRUE(copy->activeInHierarchy());
}
