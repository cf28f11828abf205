// Finding objects and components, and the transform hierarchy's conversions between local and world space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;
using Testing::Probe;

namespace {

// Checks object search, component lookup and transform arithmetic on small hierarchies built from
// scratch inside each test. The fixture starts the engine and registers the probe component, then
// a test creates objects, links them through their transforms and reads poses or lookup results
// back. Expected poses are worked out by hand and compared through a tolerance helper, while
// searches are compared by object or by name. Several tests depend on statement order, since a
// pose is read, something above it changes, and the same pose is read again.
class HierarchyTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        // The base fixture's setup has to be called explicitly because this override replaces it,
        // and probes are registered only after it has run.
        EngineTest::SetUp();
        Testing::RegisterProbes();
    }
};

// Compares each component within 0.0001, because rotating by 90 degrees in floating point leaves
// tiny residues where the exact answer is 0. A failure is reported at these lines and not at the
// caller, which is why some callers wrap the call in SCOPED_TRACE.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Keeps the order of the input, so comparing the result checks the order of a search as well as
// its contents, and a failure prints names instead of addresses.
std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> names;
    for (const SceneObject* o : objects) names.push_back(o->name());
    return names;
}

}  // namespace

TEST_F(HierarchyTest, FindingSeesActiveObjectsOfTheLoadedScenesInCreationOrder) {
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b");
    SceneObject* c = SceneObject::Create("c");
    SceneObject* templ = SceneObject::CreateTemplate("t");
    // All four carry the tag, so only the state set below and the template's nature can explain
    // why two of them are missing from the result.
    for (SceneObject* o : {a, b, c, templ}) o->tag("Enemy");
    b->SetActive(false);
    Engine::Object::DontDestroyOnLoad(c);
    EXPECT_EQ(Names(SceneObject::FindObjectsWithTag("Enemy")), (std::vector<std::string>{"a", "c"}))
        << "inactive objects and templates are not found; persistent ones are";
    // Both a and c match here, and the single-object search returns the one created first.
    EXPECT_EQ(SceneObject::FindWithTag("Enemy"), a);
    EXPECT_EQ(SceneObject::FindWithTag("Nobody"), nullptr);
    EXPECT_EQ(SceneObject::Find("b"), nullptr);
    EXPECT_EQ(SceneObject::Find("c"), c);
}

TEST_F(HierarchyTest, ComponentLookupsWalkChildrenAndParents) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* child = SceneObject::Create("child");
    SceneObject* grandchild = SceneObject::Create("grandchild");
    // Builds the chain root, child, grandchild, with probes at the two ends only, so every lookup
    // started from child has to walk.
    child->transform()->SetParent(root->transform());
    grandchild->transform()->SetParent(child->transform());
    grandchild->AddComponent<Probe>()->label = "deep";
    root->AddComponent<Probe>()->label = "top";
    // Switches off the middle object. The grandchild's own flag stays on, yet its probe drops out
    // of the default search because an ancestor is inactive.
    child->SetActive(false);

    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u) << "an inactive subtree is skipped";
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
    // The deep probe was added before the top one, so getting "top" shows that the search follows
    // the hierarchy and not the order of creation.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true)->label, "top") << "the object itself comes first";
    child->SetActive(true);
    // The upward search starts at the object itself: grandchild finds its own probe, while child
    // has none and continues to root.
    EXPECT_EQ(grandchild->GetComponentInParent<Probe>()->label, "deep");
    EXPECT_EQ(child->GetComponentInParent<Probe>()->label, "top");
    EXPECT_EQ(Engine::FindObjectsOfType<Probe>().size(), 2u);
    // The three objects also have transforms, so a count of 2 shows that transforms are not
    // counted as behaviours.
    EXPECT_EQ(Engine::FindObjectsOfType<Engine::Behaviour>().size(), 2u) << "base types are found too";
}

TEST_F(HierarchyTest, WorldAndLocalPosesFollowTheParent) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->transform()->position(Vector3(10, 0, 0));
    parent->transform()->rotation(Engine::Euler(0, 90, 0));  // +Z turns toward +X
    parent->transform()->localScale(Vector3(2, 2, 2));
    SceneObject* child = SceneObject::Create("child");
    child->transform()->position(Vector3(10, 0, 2));

    // With true the world pose is kept and the local one is recomputed. The offset from the parent
    // is (0, 0, 2); undoing the 90 degree turn gives (-2, 0, 0), and dividing by the scale of 2
    // gives the (-1, 0, 0) expected below.
    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), Vector3(10, 0, 2));
    {
        SCOPED_TRACE("(0, 0, 2) in the parent's frame");
        ExpectNear(child->transform()->localPosition(), Vector3(-1, 0, 0));
    }
    // World scale stays 1 under a parent scaled by 2, so the child's local scale must have become
    // 0.5.
    ExpectNear(child->transform()->lossyScale(), Vector3(1, 1, 1));

    // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then
    // (12, 0, 0). The inverse on the next line undoes these in reverse order.
    ExpectNear(parent->transform()->TransformPoint(Vector3(0, 0, 1)), Vector3(12, 0, 0));
    ExpectNear(parent->transform()->InverseTransformPoint(Vector3(12, 0, 0)), Vector3(0, 0, 1));
    {
        SCOPED_TRACE("no scale");
        ExpectNear(parent->transform()->TransformDirection(Vector3(0, 0, 1)), Vector3(1, 0, 0));
    }
    ExpectNear(parent->transform()->forward(), Vector3(1, 0, 0));

    SceneObject* other = SceneObject::Create("other");
    other->transform()->localPosition(Vector3(0, 0, 1));
    // With false the local numbers stay as they are and the world pose changes, the opposite of
    // the call for child above.
    other->transform()->SetParent(parent->transform(), false);
    {
        SCOPED_TRACE("the local pose is kept");
        ExpectNear(other->transform()->position(), Vector3(12, 0, 0));
    }
}

TEST_F(HierarchyTest, LookAtTurnsForwardTowardTheTarget) {
    SceneObject* eye = SceneObject::Create("eye");
    eye->transform()->position(Vector3(1, 0, 1));
    // The target lies at (0, 0, -5) from the eye, which normalizes to the forward vector (0, 0,
    // -1).
    eye->transform()->LookAt(Vector3(1, 0, -4));
    ExpectNear(eye->transform()->forward(), Vector3(0, 0, -1));
    ExpectNear(eye->transform()->up(), Vector3(0, 1, 0));
    const Quaternion before = eye->transform()->rotation();
    eye->transform()->LookAt(Vector3(1, 0, 1));  // at its own position: nothing to look at
    // Exact equality is intended, since the call must leave the rotation as it was and not compute
    // a nearly equal one.
    EXPECT_EQ(eye->transform()->rotation(), before);
}

TEST_F(HierarchyTest, AnObjectCannotBecomeItsOwnDescendant) {
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b");
    b->transform()->SetParent(a->transform());
    // Closes the loop a, b, a. The request must be refused with a logged error and leave a as a
    // root, because a cycle would give walks up the parents no end.
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_TRUE(log().Contains("cannot become a child of itself", Engine::LogLevel::Error));
}

// A child's world pose, once read, must follow every later change above it: a move of a grandparent, a change of
// its own parent, the parent's removal from its parent, and a copy made of it.
TEST_F(HierarchyTest, AWorldPoseReadOnceFollowsEveryLaterChangeAboveIt) {
    SceneObject* top = SceneObject::Create("top");
    SceneObject* middle = SceneObject::Create("middle");
    SceneObject* leaf = SceneObject::Create("leaf");
    middle->transform()->SetParent(top->transform(), false);
    leaf->transform()->SetParent(middle->transform(), false);
    middle->transform()->localPosition(Vector3(0, 1, 0));
    leaf->transform()->localPosition(Vector3(0, 0, 1));
    // This first read matters: a transform that keeps its computed world pose now holds one that
    // the changes below must invalidate.
    ExpectNear(leaf->transform()->position(), Vector3(0, 1, 1));

    top->transform()->position(Vector3(5, 0, 0));
    ExpectNear(leaf->transform()->position(), Vector3(5, 1, 1));
    // Turning top swings the leaf's offset from (0, 1, 1) to (1, 1, 0), so it moves from (5, 1, 1)
    // to (6, 1, 0) without being touched itself.
    top->transform()->rotation(Engine::Euler(0, 90, 0));
    ExpectNear(leaf->transform()->position(), Vector3(6, 1, 0));
    ExpectNear(leaf->transform()->forward(), Vector3(1, 0, 0));

    SceneObject* other = SceneObject::Create("other");
    other->transform()->position(Vector3(0, 0, -3));
    // Middle keeps its local (0, 1, 0), so the leaf lands at -3 + 1 = -2 on z. Its forward returns
    // to +Z because the new parent is not rotated.
    middle->transform()->SetParent(other->transform(), false);
    ExpectNear(leaf->transform()->position(), Vector3(0, 1, -2));
    ExpectNear(leaf->transform()->forward(), Vector3(0, 0, 1));

    // Without a parent, middle's local pose is its world pose, which puts the leaf back at the
    // position of the first read.
    middle->transform()->SetParent(nullptr, false);
    ExpectNear(leaf->transform()->position(), Vector3(0, 1, 1));

    other->transform()->position(Vector3(0, 0, 7));
    // The copy takes over the leaf's local (0, 0, 1) under a parent at z = 7, hence z = 8. A pose
    // carried over from the original would give (0, 1, 1) instead.
    SceneObject* copy = Engine::Instantiate(leaf, other->transform(), false);
    ExpectNear(copy->transform()->position(), Vector3(0, 0, 8));
    other->transform()->Translate(Vector3(1, 0, 0), Engine::Space::World);
    ExpectNear(copy->transform()->position(), Vector3(1, 0, 8));
    // The original is not below other any more, so moving other must shift the copy alone.
    ExpectNear(leaf->transform()->position(), Vector3(0, 1, 1));
}
