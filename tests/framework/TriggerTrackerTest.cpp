// The trigger tracker's list and callbacks as bodies enter and leave a real trigger volume, and a level restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/EngineTest.h"
#include "framework/TriggerTracker.h"

using Engine::Collider;
using Engine::Ref;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Serves as both the frame time and the physics step, so one frame of Step advances physics by one
// fixed step.
constexpr float FixedStep = 0.02f;
const Vector3 InVolume(0, 0, 0);
// The box is 2 units wide and reaches 1 unit from its centre, while a ball of radius 0.25 here
// begins at x = 9.75, well clear of it.
const Vector3 Outside(10, 0, 0);

// A tracker whose entry call a test can make itself, for a collider the physics never reports.
class DirectTracker : public TriggerTracker {
public:
    using TriggerTracker::OnTriggerEnter;
};

class TriggerTrackerTest : public Engine::Testing::EngineTest {
protected:
    // GoogleTest constructs the fixture before calling SetUp, so the frame time is already in
    // place when the base SetUp runs.
    TriggerTrackerTest() { settings.frameTime = FixedStep; }

    void SetUp() override {
        EngineTest::SetUp();
        Engine::Time::fixedDeltaTime(FixedStep);
        SceneObject* door = SceneObject::Create("door");
        auto* volume = door->AddComponent<Engine::BoxCollider>();
        volume->size({2, 2, 2});
        volume->isTrigger(true);
        tracker = door->AddComponent<TriggerTracker>();
    }

    // A small kinematic ball placed by hand.
    static Engine::Rigidbody* Visitor(const std::string& name, const Vector3& at = Outside) {
        SceneObject* o = SceneObject::Create(name);
        // Placed before the collider is added, so the ball never has a collider at the origin,
        // which lies inside the volume.
        o->transform()->position(at);
        o->AddComponent<Engine::SphereCollider>()->radius(0.25f);
        auto* body = o->AddComponent<Engine::Rigidbody>();
        // Kinematic, so neither gravity nor contacts move the ball and it stays where a test puts
        // it.
        body->isKinematic(true);
        return body;
    }
    void Place(Engine::Rigidbody* visitor, const Vector3& at) {
        visitor->position(at);
        // Physics reports entries and exits during a step, so the caller can check the list as
        // soon as this returns.
        Step(1);
    }
    void Listen() {
        // Keeps names, not pointers, so the record can still be read after the collider is
        // destroyed.
        tracker->onTriggerEnter = [this](Collider* c) { entered.push_back(c->sceneObject()->name()); };
        tracker->onTriggerExit = [this](Collider* c) { left.push_back(c->sceneObject()->name()); };
    }
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (const Ref<Collider>& c : tracker->touchingColliders()) names.push_back(c->sceneObject()->name());
        return names;
    }

    TriggerTracker* tracker = nullptr;
    std::vector<std::string> entered, left;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(TriggerTrackerTest, AColliderThatEntersLeavesAndEntersAgainIsListedOnce) {
    Listen();
    Engine::Rigidbody* ball = Visitor("ball");
    Place(ball, InVolume);
    EXPECT_EQ(Listed(), Names{"ball"});
    Place(ball, Outside);
    EXPECT_TRUE(Listed().empty());
    Place(ball, InVolume);
    // Resting inside for five more steps must not count as entering again: the two entries stay
    // two.
    Step(5);
    EXPECT_EQ(Listed(), Names{"ball"});
    EXPECT_EQ(entered, (Names{"ball", "ball"}));
    EXPECT_EQ(left, Names{"ball"});
}

TEST_F(TriggerTrackerTest, ARestartEmptiesTheListWithoutCallsAndLaterExitsStillCall) {
    Listen();
    Engine::Rigidbody* first = Visitor("first");
    Engine::Rigidbody* second = Visitor("second");
    Place(first, InVolume);
    Place(second, InVolume);
    ASSERT_EQ(Listed(), (Names{"first", "second"}));
    // Drops the two entries made so far, so the check after the restart sees only calls the
    // restart itself would make.
    entered.clear();

    SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(entered.empty());
    EXPECT_TRUE(left.empty());

    // Both balls were still inside when the list was emptied, so these exits must reach the
    // callback for colliders the list no longer holds.
    Place(first, Outside);
    Place(second, Outside);
    EXPECT_EQ(left, (Names{"first", "second"}));
    EXPECT_TRUE(Listed().empty());
}

TEST_F(TriggerTrackerTest, WithoutCallbacksTheListIsStillKeptInOrderOfEntry) {
    Engine::Rigidbody* a = Visitor("a");
    Engine::Rigidbody* b = Visitor("b");
    // The ball created second enters first, so the expected order can't come from creation or name
    // order.
    Place(b, InVolume);
    Place(a, InVolume);
    EXPECT_EQ(Listed(), (Names{"b", "a"}));
    Place(b, Outside);
    EXPECT_EQ(Listed(), Names{"a"});
}

TEST_F(TriggerTrackerTest, AColliderDestroyedInsideLeavesTheList) {
    Listen();
    Engine::Rigidbody* ball = Visitor("ball");
    Place(ball, InVolume);
    Engine::Object::Destroy(ball->sceneObject());
    Step(1);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(left, Names{"ball"}) << "the engine reports the exit of a collider destroyed inside";
}

TEST_F(TriggerTrackerTest, AColliderDestroyedWithoutAnExitIsDroppedWhenTheListIsRead) {
    auto* direct = SceneObject::Create("watcher")->AddComponent<DirectTracker>();
    SceneObject* stray = SceneObject::Create("stray");
    stray->transform()->position({50, 0, 0});
    auto* strayCollider = stray->AddComponent<Engine::SphereCollider>();
    // Both objects stand far from the door's volume and 10 units apart, so the list holds only
    // what the direct calls below put there.
    Engine::Rigidbody* ball = Visitor("ball", {60, 0, 0});
    direct->OnTriggerEnter(strayCollider);
    direct->OnTriggerEnter(ball->GetComponent<Collider>());
    ASSERT_EQ(direct->touchingColliders().size(), 2u);
    // No step follows, so no exit can be reported; the count falls from 2 to 1 through the read
    // alone.
    Engine::Object::DestroyImmediate(stray);
    ASSERT_EQ(direct->touchingColliders().size(), 1u);
    EXPECT_EQ(direct->touchingColliders().front(), Ref<Collider>(ball->GetComponent<Collider>()));
}
