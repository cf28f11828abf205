// The automatic transform sync before each query: every kind of change reaches the next query, and a query reads
// only the colliders and bodies that moved, however many stand still.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

using Engine::Physics;
using Engine::RaycastHit;
using Engine::SceneObject;
using Engine::Vector3;
using PhysicsTesting::PhysicsTest;

namespace {

constexpr float Exact = 1e-4f;

std::uint64_t Visits() { return Engine::PhysicsWorld::current()->syncVisits(); }

// The entries the sync reads for one query after `change`.
template <class Change>
std::uint64_t VisitsOfOneQueryAfter(Change change) {
    Physics::Raycast({0, -50, 0}, {0, 1, 0}, 1);  // everything earlier is taken
    const std::uint64_t before = Visits();
    change();
    Physics::Raycast({0, -50, 0}, {0, 1, 0}, 1);
    return Visits() - before;
}

class PhysicsSyncTest : public PhysicsTest {
protected:
    // A still level of 200 boxes far from the rays below, synced once.
    void MakeStillLevel() {
        for (int i = 0; i < 200; ++i) Box("still", {static_cast<float>(i % 20) * 3, 100, static_cast<float>(i / 20) * 3}, {1, 1, 1});
        Physics::SyncTransforms();
    }
};

}  // namespace

TEST_F(PhysicsSyncTest, AQueryReadsOnlyWhatMovedSinceTheLastOne) {
    MakeStillLevel();
    SceneObject* unrelated = SceneObject::Create("unrelated");
    Engine::BoxCollider* lone = Box("lone", {0, 0, 0}, {1, 1, 1});
    SceneObject* rack = SceneObject::Create("rack");
    for (int i = 0; i < 3; ++i) Box("shelf", {static_cast<float>(i), 0, 20}, {1, 1, 1})->transform()->SetParent(rack->transform());
    SceneObject* cart = SceneObject::Create("cart");
    cart->AddComponent<Engine::BoxCollider>();
    cart->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    Physics::SyncTransforms();

    struct Case {
        const char* name;
        std::function<void()> change;
        std::uint64_t visits;  // tracked colliders plus bodies read
    };
    const Case cases[] = {
        {"nothing moved", [] {}, 0},
        {"a transform without a collider moved", [&] { unrelated->transform()->position({1, 2, 3}); }, 0},
        {"it moved again", [&] { unrelated->transform()->Translate({1, 0, 0}); }, 0},
        {"one collider moved", [&] { lone->transform()->position({0, 0, 1}); }, 1},
        {"one collider moved twice", [&] {
             lone->transform()->position({0, 0, 2});
             lone->transform()->Rotate({0, 10, 0});
         }, 1},
        {"a parent of three colliders moved", [&] { rack->transform()->position({0, 0, 1}); }, 3},
        {"a kinematic body moved: its collider and the body", [&] { cart->transform()->position({5, 0, 0}); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VisitsOfOneQueryAfter(c.change), c.visits);
    }
}

TEST_F(PhysicsSyncTest, EveryChangeReachesTheNextQueryAmongManyStillColliders) {
    MakeStillLevel();
    struct Case {
        const char* name;
        // Makes the collider the ray meets (a 1 m box at z = 5 unless the case says otherwise) and changes it.
        void (*change)(Engine::BoxCollider* box, SceneObject* parent);
        float distance;  // of the ray from the origin along +Z; -1: it misses
    };
    const Case cases[] = {
        {"moved", [](auto* box, auto*) { box->transform()->position({0, 0, 8}); }, 7.5f},
        {"moved by its parent", [](auto*, auto* parent) { parent->transform()->position({0, 0, 3}); }, 7.5f},
        {"its parent turned", [](auto*, auto* parent) { parent->transform()->Rotate({0, 90, 0}); }, -1},
        {"scaled", [](auto* box, auto*) { box->transform()->localScale({1, 1, 3}); }, 3.5f},
        {"its parent scaled", [](auto*, auto* parent) { parent->transform()->localScale({2, 2, 2}); }, 9.0f},
        {"disabled", [](auto* box, auto*) { box->enabled(false); }, -1},
        {"disabled, moved and enabled again", [](auto* box, auto*) {
             box->enabled(false);
             box->transform()->position({0, 0, 9});
             box->enabled(true);
         }, 8.5f},
        {"its object deactivated", [](auto* box, auto*) { box->sceneObject()->SetActive(false); }, -1},
        {"moved, then destroyed", [](auto* box, auto*) {
             box->transform()->position({0, 0, 7});
             Engine::Object::DestroyImmediate(box->sceneObject());
         }, -1},
        {"taken out of its parent, which then moved", [](auto* box, auto* parent) {
             box->transform()->SetParent(nullptr);
             parent->transform()->position({0, 0, 30});
         }, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent at z = 0 holds the box at local z = 5.
        SceneObject* parent = SceneObject::Create("parent");
        Engine::BoxCollider* box = Box("box", {0, 0, 0}, {1, 1, 1});
        box->transform()->SetParent(parent->transform(), false);
        box->transform()->localPosition({0, 0, 5});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
        ASSERT_NEAR(hit.distance, 4.5f, Exact);

        Engine::Ref<SceneObject> boxObject(box->sceneObject());
        c.change(box, parent);
        const bool seen = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50);
        if (c.distance < 0) {
            EXPECT_FALSE(seen);
        } else {
            ASSERT_TRUE(seen);
            EXPECT_EQ(hit.collider(), box);
            EXPECT_NEAR(hit.distance, c.distance, Exact);
        }
        Engine::Object::DestroyImmediate(parent);
        if (boxObject) Engine::Object::DestroyImmediate(boxObject.get());
    }
}

TEST_F(PhysicsSyncTest, AColliderFollowsTheAncestorsItGainsAfterItJoined) {
    // The box joins as a root; later its object goes under a holder, and the holder under a cart. Moving the cart
    // after a sync must still move the box.
    Engine::BoxCollider* box = Box("box", {0, 0, 5}, {1, 1, 1});
    SceneObject* holder = SceneObject::Create("holder");
    SceneObject* cart = SceneObject::Create("cart");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    box->transform()->SetParent(holder->transform());
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    holder->transform()->SetParent(cart->transform());
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, Exact);

    cart->transform()->position({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, Exact);
    holder->transform()->localPosition({0, 0, 1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, Exact);
}

TEST_F(PhysicsSyncTest, WithTheSyncOffChangesWaitForTheNextSyncOrStep) {
    Engine::BoxCollider* near = Box("near", {0, 0, 5}, {1, 1, 1});
    Engine::BoxCollider* far = Box("far", {3, 0, 5}, {1, 1, 1});
    SceneObject* body = SceneObject::Create("body");
    body->transform()->position({6, 0, 5});
    body->AddComponent<Engine::BoxCollider>();
    body->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));

    Physics::autoSyncTransforms(false);
    near->transform()->position({0, 0, 9});
    far->transform()->position({0, 0, 7});
    body->transform()->position({0, 0, 6});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider(), near) << "nothing is read before the sync";
    EXPECT_NEAR(hit.distance, 4.5f, Exact);

    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider()->sceneObject(), body);
    EXPECT_NEAR(hit.distance, 5.5f, Exact);

    // A step reads what moved too.
    body->transform()->position({0, 0, 20});
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider(), far);
    EXPECT_NEAR(hit.distance, 6.5f, Exact);
}

// A step finds the body a collider rides on again only when its ancestors or the world's bodies changed: a holder
// put under a cart or taken off it, with the box's own parent the same, and the first body of the holder's object
// destroyed while disabled, which leaves the holder's second body as the one to ride on.
TEST_F(PhysicsSyncTest, AStepFindsTheBodyAColliderRidesOnWhenItsAncestorsOrTheBodiesChange) {
    SceneObject* cart = SceneObject::Create("cart");
    auto* cartBody = cart->AddComponent<Engine::Rigidbody>();
    cartBody->isKinematic(true);
    SceneObject* holder = SceneObject::Create("holder");
    Engine::BoxCollider* box = Box("box", {0, 0, 5}, {1, 1, 1});
    box->transform()->SetParent(holder->transform());
    Step(2);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);

    holder->transform()->SetParent(cart->transform());
    Step(1);
    EXPECT_EQ(box->attachedRigidbody(), cartBody) << "the holder went under the cart";
    Step(2);
    EXPECT_EQ(box->attachedRigidbody(), cartBody);
    holder->transform()->SetParent(nullptr);
    Step(1);
    EXPECT_EQ(box->attachedRigidbody(), nullptr) << "the holder left the cart";

    auto* first = holder->AddComponent<Engine::Rigidbody>();
    first->enabled(false);
    auto* second = holder->AddComponent<Engine::Rigidbody>();
    second->isKinematic(true);
    Step(2);
    EXPECT_EQ(box->attachedRigidbody(), nullptr) << "the holder's first body is the one looked at, and it is out";
    Engine::Object::Destroy(first);
    Step(2);
    EXPECT_EQ(box->attachedRigidbody(), second);
}
