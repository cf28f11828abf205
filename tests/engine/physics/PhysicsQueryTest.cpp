// Ray casts, sphere casts, overlaps and line casts against colliders placed by hand, with answers worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/rendering/Mesh.h"

using Engine::AngleAxis;
using Engine::Physics;
using Engine::RaycastHit;
using Engine::Vector3;
using PhysicsTesting::PhysicsTest;

namespace {

constexpr float Exact = 1e-4f;   // boxes and planes: Bullet's ray test is exact up to rounding
constexpr float Curved = 2e-3f;  // spheres and capsules: Bullet converges to within about a millimetre

// A 2 x 2 square at height y, seen from above: each triangle winds so that Cross(b - a, c - a) points up.
std::unique_ptr<Engine::Mesh> Floor(float y) {
    // The collider is handed a raw pointer to this mesh, so a test keeps the returned owner in a
    // local for as long as it casts against it.
    auto mesh = std::make_unique<Engine::Mesh>("floor");
    mesh->vertices = {{-1, y, -1}, {1, y, -1}, {1, y, 1}, {-1, y, 1}};
    // For 0, 3, 2 the edges from vertex 0 are (0, 0, 2) and (2, 0, 2), whose cross product is (0,
    // 4, 0), so it points up. Swapping two indices of a triangle would turn its front downward.
    mesh->triangles = {0, 3, 2, 0, 2, 1};
    return mesh;
}

// Compares axis by axis, so the tolerance bounds each component and not the length of the
// difference. A failure does not end the test.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PhysicsQueryTest : public PhysicsTest {};

}  // namespace

TEST_F(PhysicsQueryTest, RayStraightDownMeetsEachShapeWhereItsSurfaceIs) {
    // Declared outside the loop because the mesh case captures it by reference and runs its
    // builder later.
    auto floor = Floor(2);
    struct Case {
        const char* name;
        // Deferred in a function so that the shape is made inside the loop, after the restart, and
        // not while the table is being filled.
        std::function<void()> build;
        Vector3 origin;
        float distance;
        Vector3 normal;
        float tolerance;
    };
    // Each ray starts at y = 10, so the expected distance is 10 less the height of the surface
    // below it. The first box has its top at 1 + 0.25 = 1.25, which gives 8.75; the turned and the
    // scaled box both reach 1.5, which gives 8.5; the mesh lies at 2, which gives 8.
    const Case cases[] = {
        {"box: top face at 1 + 0.5 / 2", [] { Box("box", {2, 1, 3}, {2, 0.5f, 4}); }, {2.3f, 10, 3.4f}, 8.75f,
         {0, 1, 0}, Exact},
        {"box turned 90 degrees about X: its depth of 3 stands up",
         [] { Box("box", {0, 0, 0}, {1, 2, 3}, AngleAxis(90, {1, 0, 0})); }, {0.2f, 10, 0.4f}, 8.5f, {0, 1, 0},
         Exact},
        {"box scaled 3 high",
         [] { Box("box", {0, 0, 0}, {1, 1, 1})->transform()->localScale({1, 3, 1}); }, {0.1f, 10, 0}, 8.5f,
         {0, 1, 0}, Exact},
        // sqrt(1.5^2 - 0.6^2) = 1.374773 above the centre; the normal is (0.6, 1.374773, 0) / 1.5.
        {"sphere", [] { Sphere("sphere", {0, 0, 0}, 1.5f); }, {0.6f, 10, 0}, 10 - 1.374773f, {0.4f, 0.916515f, 0},
         Curved},
        // Upper cap centred 1.5 - 0.5 = 1 above the middle: 1 + sqrt(0.5^2 - 0.3^2) = 1.4.
        {"upright capsule",
         [] {
             auto* c = Engine::SceneObject::Create("capsule")->AddComponent<Engine::CapsuleCollider>();
             c->radius(0.5f);
             // The height counts both caps, so 3 puts the top at 1.5 and leaves a straight part of
             // 2 between the cap centres.
             c->height(3);
         },
         {0.3f, 10, 0}, 8.6f, {0.6f, 0.8f, 0}, Curved},
        {"mesh seen from the front",
         [&floor] { Engine::SceneObject::Create("mesh")->AddComponent<Engine::MeshCollider>()->sharedMesh(floor.get()); },
         {0.2f, 10, 0.3f}, 8, {0, 1, 0}, Exact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a world without the shapes of the case before, which would otherwise
        // stand in the path of its ray.
        Restart();
        c.build();
        RaycastHit hit;
        // A miss ends the whole test, later cases included, because the checks below read the hit.
        ASSERT_TRUE(Physics::Raycast(c.origin, {0, -1, 0}, hit));
        EXPECT_NEAR(hit.distance, c.distance, c.tolerance);
        // The expected point is built from the table's distance and not from the measured one, so
        // a wrong point cannot hide behind an equally wrong distance.
        ExpectNear(hit.point, c.origin + Vector3(0, -c.distance, 0), c.tolerance);
        ExpectNear(hit.normal, c.normal, c.tolerance);
        ASSERT_NE(hit.collider(), nullptr);
        EXPECT_FALSE(hit.isTrigger());
    }
}

// The start (0.1, 0.2, 0.1) is off centre on each axis but still within the box, the sphere and
// the capsule. Being inside must neither report a hit at distance zero nor end the search.
TEST_F(PhysicsQueryTest, RayFromInsideAColliderSkipsItAndFindsTheNextOne) {
    struct Case {
        const char* name;
        std::function<Engine::Collider*()> build;
    };
    const Case cases[] = {
        {"box", [] { return Box("around", {0, 0, 0}, {2, 2, 2}); }},
        {"sphere", [] { return Sphere("around", {0, 0, 0}, 1); }},
        {"capsule",
         [] {
             auto* c = Engine::SceneObject::Create("around")->AddComponent<Engine::CapsuleCollider>();
             c->direction(2);
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.build();
        Engine::BoxCollider* below = Box("below", {0, -5, 0}, {2, 1, 2});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0.1f, 0.2f, 0.1f}, {0, -1, 0}, hit));
        EXPECT_EQ(hit.collider(), below);
        // The lower box is 1 high around y = -5, so its top is at -4.5, and the ray starts 0.2
        // above zero: 4.7 in all.
        EXPECT_NEAR(hit.distance, 0.2f + 4.5f, Exact);
        // The listing form must leave out the surrounding collider too, so one hit remains and not
        // two.
        EXPECT_EQ(Physics::RaycastAll({0.1f, 0.2f, 0.1f}, {0, -1, 0}).size(), 1u);
    }
}

TEST_F(PhysicsQueryTest, AMeshIsSeenFromTheFrontOnly) {
    auto floor = Floor(0);
    Engine::SceneObject::Create("mesh")->AddComponent<Engine::MeshCollider>()->sharedMesh(floor.get());
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}));
    EXPECT_FALSE(Physics::Raycast({0, -1, 0}, {0, 1, 0})) << "from below the floor faces away";
    RaycastHit hit;
    // A swept sphere obeys the same rule as a ray: coming from behind, it passes through the mesh.
    EXPECT_FALSE(Physics::SphereCast({0, -1, 0}, 0.2f, {0, 1, 0}, hit));
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.2f, {0, -1, 0}, hit));
    // The sphere's centre starts 1 above the mesh and stops when its radius of 0.2 touches, after
    // 0.8.
    EXPECT_NEAR(hit.distance, 0.8f, Curved);
    // No particular index is expected, because the contact at the origin lies on the diagonal that
    // both triangles share, and either may be named.
    EXPECT_GE(hit.triangleIndex, 0);
}

TEST_F(PhysicsQueryTest, RaycastAllListsEveryColliderNearestFirstWithinReach) {
    // Created far to near, so the order must come from the distances.
    Engine::BoxCollider* far = Box("far", {0, 0, 4000}, {1, 1, 1});
    Engine::BoxCollider* middle = Box("middle", {0, 0, 10}, {1, 1, 1});
    Engine::BoxCollider* near = Box("near", {0, 0, 5}, {1, 1, 1});

    // With a direction of length 2 the distances still come out in metres, 4.5 and not 2.25. No
    // reach is given, and the default has to extend to the box 4000 away.
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 2});  // the direction's length does not matter
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider(), near);
    EXPECT_EQ(hits[1].collider(), middle);
    EXPECT_EQ(hits[2].collider(), far);
    EXPECT_NEAR(hits[0].distance, 4.5f, Exact);
    EXPECT_NEAR(hits[1].distance, 9.5f, Exact);
    // Looser than the others because floats near 4000 are about 0.00024 apart, which is already
    // more than the tolerance Exact allows.
    EXPECT_NEAR(hits[2].distance, 3999.5f, 0.01f);

    // The two reaches bracket the middle box's face at 9.5: 9.6 takes it in and 9.4 leaves just
    // the near one.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 9.6f).size(), 2u);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 9.4f).size(), 1u);
    RaycastHit hit;
    // Stops 0.1 short of the nearest face, at 4.5.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.4f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "a zero direction finds nothing";
    // A reach of zero finds nothing, even with a valid direction.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 0));
}

TEST_F(PhysicsQueryTest, LayerMaskSelectsColliderLayersByBit) {
    Engine::BoxCollider* wall = Box("wall", {0, 0, 5}, {4, 4, 1});
    wall->sceneObject()->layer(8);
    // Keeps the layer it was created with, so the two boxes differ in layer and can be told apart
    // by a mask.
    Engine::BoxCollider* back = Box("back", {0, 0, 10}, {4, 4, 1});
    RaycastHit hit;
    // Bit n of the mask stands for layer n, hence the shift by 8. The reach comes before the mask
    // in the argument list and has to be spelled out to get to it.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Engine::Infinity, 1u << 8));
    EXPECT_EQ(hit.collider(), wall);
    // With bit 8 cleared the wall does not block: the ray goes on through it to the box behind.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Engine::Infinity, ~(1u << 8)));
    EXPECT_EQ(hit.collider(), back);
    // The sphere sits in the middle of the wall, so the mask alone makes this false; the next line
    // repeats it with the wall's own bit.
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 5}, 1, 1u << 3));
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 5}, 1, 1u << 8));
}

TEST_F(PhysicsQueryTest, QueriesSeeTriggersAndReportThem) {
    Engine::BoxCollider* volume = Box("volume", {0, 0, 5}, {4, 4, 1});
    volume->isTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider(), volume);
    // Triggers are not filtered out by default, so a caller that wants solid surfaces has to look
    // at this flag.
    EXPECT_TRUE(hit.isTrigger());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 0.1f), std::vector<Engine::Collider*>{volume});
}

TEST_F(PhysicsQueryTest, DisabledAndInactiveCollidersAreInNoQuery) {
    Engine::BoxCollider* wall = Box("wall", {0, 0, 5}, {4, 4, 1});
    // A collider can leave the world by its own switch or by its object's. Both are tried here,
    // and each is undone afterwards to show that the collider comes back.
    wall->enabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // While disabled it has no extent in the world, so its bounds shrink to zero size and do not
    // keep their last value.
    EXPECT_EQ(wall->bounds().size(), Vector3(0, 0, 0));
    wall->enabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    wall->sceneObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 3).empty());
    wall->sceneObject()->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsQueryTest, MovingATransformByHandMovesItsColliderForTheNextQuery) {
    Engine::BoxCollider* wall = Box("wall", {0, 0, 5}, {4, 4, 1});
    // A query has not run since the box was made, and the ray must still find the new place: the
    // face is at 7 - 0.5 = 6.5.
    wall->transform()->position({0, 0, 7});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, Exact);
    // Three times the depth of 1 gives a half depth of 1.5, so the face comes forward to 7 - 1.5 =
    // 5.5.
    wall->transform()->localScale({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5.5f, Exact) << "the scale grows the box";
    // A size of 1/3 under the scale of 3 is 1 again, which takes the face back to 6.5. Size and
    // scale multiply.
    wall->size({4, 4, 1.0f / 3.0f});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, Exact) << "so does its size";

    // A child follows its parent.
    Engine::SceneObject* holder = Engine::SceneObject::Create("holder");
    Engine::BoxCollider* held = Box("held", {0, 0, 0}, {1, 1, 1});
    held->transform()->SetParent(holder->transform(), false);
    // Ten to the side, so the child stays clear of the wall and of the rays along x = 0.
    held->transform()->localPosition({10, 0, 0});
    // Just the parent moves here. The child's local z is 0, so its centre goes to 3 and its face
    // to 2.5.
    holder->transform()->position({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider(), held);
    EXPECT_NEAR(hit.distance, 2.5f, Exact);

    // With the automatic sync off, queries see the old place until the world is synced.
    Physics::autoSyncTransforms(false);
    // The transform is now at 20, but the query still answers from the wall's last synced place at
    // 7, so the face stays at 6.5.
    wall->transform()->position({0, 0, 20});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, Exact);
    // Carries the pending move over, after which the face is at 20 - 0.5 = 19.5.
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 19.5f, Exact);
}

TEST_F(PhysicsQueryTest, OverlapSphereReachesASurfaceExactlyAtItsRadius) {
    // Each surface is tested from both sides of its distance, this much beyond and this much
    // short, which pins the limit without relying on equality between floats.
    constexpr float Margin = 1e-3f;
    struct Case {
        const char* name;
        std::function<void()> build;
        float reach;  // the distance from the test centre (the origin) to the surface
    };
    // The box face is at 3 - 1 = 2 and both round shapes at 2.5. The box corner is at (1, 1, 1),
    // so sqrt(3) = 1.732 away: a test that merely widened the box by the radius along each axis
    // would wrongly accept any radius above 1.
    const Case cases[] = {
        {"box face", [] { Box("box", {3, 0, 0}, {2, 2, 2}); }, 2},
        {"box corner", [] { Box("box", {1.5f, 1.5f, 1.5f}, {1, 1, 1}); }, std::sqrt(3.0f)},
        {"sphere", [] { Sphere("sphere", {0, 4, 0}, 1.5f); }, 2.5f},
        {"capsule side",
         [] {
             Engine::SceneObject* o = Engine::SceneObject::Create("capsule");
             o->transform()->position({0, 0, 3});
             o->AddComponent<Engine::CapsuleCollider>()->radius(0.5f);
         },
         2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.build();
        EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, c.reach + Margin).size(), 1u);
        EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, c.reach - Margin).empty());
        // The yes-or-no form has to agree with the listing form on both sides of the limit.
        EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, c.reach + Margin));
        EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, c.reach - Margin));
    }
}

TEST_F(PhysicsQueryTest, OverlapsComeInTheOrderTheCollidersWereMade) {
    // The variable names rank the colliders by something other than creation, so that order by
    // distance and order of making give different lists. This one's near face is at x = 1.5, just
    // inside the radius of 1.6.
    Engine::Collider* third = Box("made first, farthest", {2, 0, 0}, {1, 1, 1});
    Engine::Collider* first = Sphere("made second, nearest", {0.5f, 0, 0}, 0.5f);
    Engine::Collider* second = Box("made third, containing the centre", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Box("made last, out of reach", {10, 0, 0}, {1, 1, 1});
    // The expected list follows the order of the calls above; the last box, with its face at 9.5,
    // is missing from it.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.6f), (std::vector<Engine::Collider*>{third, first, second}));
}

TEST_F(PhysicsQueryTest, SphereCastTravelsUntilTheSphereTouches) {
    Engine::BoxCollider* box = Box("box", {0, 0, 0}, {4, 2, 4});
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0.5f, 10, 0.5f}, 0.5f, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider(), box);
    // The distance is how far the centre travels, from 10 down to 1.5, where the sphere rests on
    // the top face: 8.5.
    EXPECT_NEAR(hit.distance, 10 - 1 - 0.5f, Curved);
    // The point is where the surfaces touch, on the box's top, and not the sphere's centre half a
    // metre above.
    ExpectNear(hit.point, {0.5f, 1, 0.5f}, Curved);
    ExpectNear(hit.normal, {0, 1, 0}, Curved);

    // Past the box's edge the sphere meets the edge: the centre is still 0.3 out, so it drops to
    // sqrt(0.5^2 - 0.3^2) = 0.4 above the top face.
    ASSERT_TRUE(Physics::SphereCast({2.3f, 10, 0}, 0.5f, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 10 - 1 - 0.4f, Curved);
    // The centre passes 0.6 outside the edge at x = 2, more than the radius, so the sphere falls
    // past.
    EXPECT_FALSE(Physics::SphereCast({2.6f, 10, 0}, 0.5f, {0, -1, 0}, hit));
    // The reach of 5 ends before the 8.5 needed to touch the box.
    EXPECT_EQ(Physics::SphereCastAll({0, 10, 0}, 0.5f, {0, -1, 0}, 5).size(), 0u);
}

TEST_F(PhysicsQueryTest, SphereCastSkipsWhatItsStartingSphereOverlaps) {
    Engine::BoxCollider* start = Box("start", {0, 0, 0}, {2, 2, 2});
    Engine::BoxCollider* beyond = Box("beyond", {0, -6, 0}, {2, 2, 2});
    RaycastHit hit;
    // The starting sphere pokes 0.2 out of the top of the first box and moves down into it.
    ASSERT_TRUE(Physics::SphereCast({0, 1.3f, 0}, 0.5f, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider(), beyond);
    // The second box's top is at -5, so the centre stops at -4.5, which is 5.8 below its start.
    EXPECT_NEAR(hit.distance, 1.3f + 5 - 0.5f, Curved);
    auto all = Physics::SphereCastAll({0, 1.3f, 0}, 0.5f, {0, -1, 0});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider(), beyond);
    // Moving away, it does not meet the first box either.
    EXPECT_FALSE(Physics::SphereCast({0, 1.3f, 0}, 0.5f, {0, 1, 0}, hit));
    // Starting just clear of it, it does.
    ASSERT_TRUE(Physics::SphereCast({0, 1.6f, 0}, 0.5f, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider(), start);
    // At 1.6 the sphere's bottom is at 1.1, a gap of 0.1 above the top face, so this time the
    // first box counts.
    EXPECT_NEAR(hit.distance, 0.1f, Curved);
}

TEST_F(PhysicsQueryTest, LinecastSeesWhatLiesBetweenItsEnds) {
    Engine::BoxCollider* wall = Box("wall", {0, 0, 5}, {4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 10}, hit));
    EXPECT_EQ(hit.collider(), wall);
    // Measured from the first of the two ends.
    EXPECT_NEAR(hit.distance, 4.5f, Exact);
    // The wall fills z from 4.5 to 5.5. This line and the next end 0.1 before it, one from each
    // side.
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4.4f}));
    EXPECT_FALSE(Physics::Linecast({0, 0, 10}, {0, 0, 5.6f}));
    // Two equal ends leave no direction to cast along, and that counts as a miss.
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(PhysicsQueryTest, BoundsHoldTheShapeInWorldSpace) {
    Engine::BoxCollider* box = Box("box", {1, 2, 3}, {2, 4, 6}, AngleAxis(90, {0, 1, 0}));
    // The offset is in the box's own space, so it turns with the object before it is added to the
    // position.
    box->center({1, 0, 0});
    // Turned a quarter about Y: local +X points along world -Z, so the centre moves to z = 2 and the depth of 6
    // lies along X.
    const Engine::Bounds b = box->bounds();
    ExpectNear(b.center, {1, 2, 2}, Exact);
    ExpectNear(b.size(), {6, 4, 2}, Exact);
    Engine::SphereCollider* sphere = Sphere("sphere", {0, 0, 0}, 0.5f);
    // The largest factor, 4, applies to the radius as a whole: 0.5 * 4 = 2, so 4 across on each
    // axis and not 1 by 4 by 2.
    sphere->transform()->localScale({1, 4, 2});
    {
        SCOPED_TRACE("a sphere grows with the largest scale");
        ExpectNear(sphere->bounds().size(), {4, 4, 4}, Exact);
    }
}

TEST_F(PhysicsQueryTest, ACopyOfATemplateJoinsTheWorldWithItsColliderValues) {
    Engine::SceneObject* crate = Engine::SceneObject::CreateTemplate("crate");
    auto* box = crate->AddComponent<Engine::BoxCollider>();
    box->size({2, 2, 2});
    box->isTrigger(true);
    // The radius of 10 would easily take in a box of this size around the origin, so an empty
    // answer means that the template itself is kept out.
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 10)) << "a template is in no query";
    Engine::SceneObject* copy = Engine::Instantiate(crate, {0, 0, 5}, Engine::QuaternionIdentity);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // Asks for the copy's collider through the base type. The hit must name the copy's component
    // and not the template's.
    EXPECT_EQ(hit.collider(), copy->GetComponent<Engine::Collider>());
    // The size of 2 came along with the copy: centred at 5, its face is at 4.
    EXPECT_NEAR(hit.distance, 4, Exact);
    EXPECT_TRUE(hit.isTrigger());
}

// Every way of moving a transform, on the collider's own object or on an ancestor, reaches the next query.
TEST_F(PhysicsQueryTest, EveryKindOfMoveReachesTheNextQuery) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the moves below captures anything.
        // Each gets all three transforms and uses the one it needs.
        void (*move)(Engine::Transform* own, Engine::Transform* parent, Engine::Transform* grandparent);
        float distance;  // of the ray from the origin along +Z to the 1 m box, after the move; -1: it misses
    };
    // A few worked out: the parent at local 3 puts the box at 2 + 3 + 1 = 6, face 5.5. The
    // grandparent's scale of 2 puts it at 2 + 2 * 3 = 8 with a half depth of 1, face 7. Turned 180
    // degrees about the parent at 4, the box goes to 3, face 2.5. With no parent its local 1
    // becomes its world position, face 0.5.
    const Case cases[] = {
        {"own position", [](auto* own, auto*, auto*) { own->position({0, 0, 8}); }, 7.5f},
        {"own local position", [](auto* own, auto*, auto*) { own->localPosition({0, 0, 3}); }, 6.5f},
        {"own translation", [](auto* own, auto*, auto*) { own->Translate({0, 0, 2}); }, 6.5f},
        {"own scale", [](auto* own, auto*, auto*) { own->localScale({1, 1, 3}); }, 3.5f},
        {"parent position", [](auto*, auto* parent, auto*) { parent->localPosition({0, 0, 3}); }, 5.5f},
        {"grandparent position", [](auto*, auto*, auto* grandparent) { grandparent->position({0, 0, 4}); },
         6.5f},
        {"grandparent scale", [](auto*, auto*, auto* grandparent) { grandparent->localScale({2, 2, 2}); }, 7.0f},
        {"parent turned about Y", [](auto*, auto* parent, auto*) { parent->Rotate({0, 180, 0}); }, 2.5f},
        {"parent turned by Euler angles", [](auto*, auto* parent, auto*) { parent->localEulerAngles({0, 90, 0}); },
         -1},
        {"reparented to the root without keeping the world pose",
         [](auto* own, auto*, auto*) { own->SetParent(nullptr, false); }, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box sits at z = 5 (world): grandparent at z = 2, parent at local z = 2, the box at local z = 1.
        Engine::SceneObject* grandparent = Engine::SceneObject::Create("grandparent");
        grandparent->transform()->position({0, 0, 2});
        Engine::SceneObject* parent = Engine::SceneObject::Create("parent");
        parent->transform()->SetParent(grandparent->transform(), false);
        parent->transform()->localPosition({0, 0, 2});
        Engine::BoxCollider* box = Box("box", {0, 0, 0}, {1, 1, 1});
        box->transform()->SetParent(parent->transform(), false);
        box->transform()->localPosition({0, 0, 1});
        RaycastHit hit;
        // This ray does more than check the setup: it makes the world take in the box at its first
        // place, so the next one shows whether the move itself is noticed.
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
        ASSERT_NEAR(hit.distance, 4.5f, Exact);

        c.move(box->transform(), parent->transform(), grandparent->transform());
        // Kept in a variable because one case expects a miss: a quarter turn puts the box at x =
        // 1, where it spans 0.5 to 1.5 and leaves the ray's path.
        const bool seen = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit);
        if (c.distance < 0) {
            EXPECT_FALSE(seen) << "turned about its parent, the box lies beside the ray";
        } else {
            ASSERT_TRUE(seen);
            EXPECT_EQ(hit.collider(), box);
            EXPECT_NEAR(hit.distance, c.distance, Exact);
        }
        // Taken before the destruction below, so that it can tell afterwards whether the box went
        // with its ancestors.
        Engine::Ref<Engine::SceneObject> boxObject(box->sceneObject());
        Engine::Object::DestroyImmediate(grandparent);
        // Needed by the case that detached the box: it no longer belongs to the grandparent's tree
        // and would stay at z = 1, in front of the next case's box. This loop does not restart the
        // world between cases.
        if (boxObject) Engine::Object::DestroyImmediate(boxObject.get());
    }
}

TEST_F(PhysicsQueryTest, NearestHitIsFoundAmongManyCollidersWhateverTheirOrderInTheTree) {
    // Forty boxes in a row along +Z, made in a scrambled order, so the broadphase walk meets them out of distance
    // order and a walk cut short by its nearest hit so far must still reach the true nearest.
    constexpr int Count = 40;
    std::vector<Engine::BoxCollider*> row(Count);
    for (int i = 0; i < Count; ++i) {
        // 17 and 40 share no factor, so each index comes up exactly once, in the order 0, 17, 34,
        // 11, 28 and so on.
        const int k = (i * 17) % Count;
        // Stored by place in the row and not by order of making, so a larger index is always
        // farther along +Z. Box k fills z from 4.5 + 3k to 5.5 + 3k.
        row[static_cast<std::size_t>(k)] = Box("box " + std::to_string(k), {0, 0, 5.0f + 3.0f * k}, {1, 1, 1});
    }
    struct Case {
        float startZ;
        int nearest;  // index into the row; -1: nothing ahead
    };
    // The starts lie in gaps between boxes. At 40, box 11 ends at 38.5 and box 12 begins at 40.5,
    // so 12 is nearest; at 123 the last box, which ends at 122.5, is already behind.
    for (const Case& c : {Case{0, 0}, Case{6, 1}, Case{40, 12}, Case{100, 32}, Case{123, -1}}) {
        SCOPED_TRACE("from z " + std::to_string(c.startZ));
        const Vector3 origin{0, 0, c.startZ};
        // With box 12 nearest, boxes 12 to 39 lie ahead, which makes 28.
        const int ahead = c.nearest < 0 ? 0 : Count - c.nearest;
        RaycastHit hit;
        // The reach of 1000 goes well past the end of the row, so distance never limits the answer
        // here.
        ASSERT_EQ(Physics::Raycast(origin, {0, 0, 1}, hit, 1000), c.nearest >= 0);
        EXPECT_EQ(Physics::Raycast(origin, {0, 0, 1}, 1000), c.nearest >= 0) << "the any-hit form";
        // The any-hit form that names its blocker: one of the boxes ahead, never one met by an earlier ray behind.
        Engine::Collider* blocker = nullptr;
        ASSERT_EQ(Engine::PhysicsWorld::current()->RayBlocker(origin, {0, 0, 1}, 1000, Physics::DefaultRaycastLayers,
                                                               blocker),
                  c.nearest >= 0);
        // The position in the row doubles as the order along the ray, so comparing it with the
        // nearest index shows whether the blocker is ahead. It need not be the nearest one.
        const auto at = std::find(row.begin(), row.end(), blocker);
        if (c.nearest < 0)
            EXPECT_EQ(blocker, nullptr);
        else
            EXPECT_TRUE(at != row.end() && at - row.begin() >= c.nearest) << "the blocker lies ahead";
        EXPECT_EQ(Physics::RaycastAll(origin, {0, 0, 1}, 1000).size(), static_cast<std::size_t>(ahead));
        RaycastHit sphereHit;
        // The radius of 0.25 is small enough that the sphere overlaps no box at any of the starts,
        // so it meets the same boxes as the ray.
        ASSERT_EQ(Physics::SphereCast(origin, 0.25f, {0, 0, 1}, sphereHit, 1000), c.nearest >= 0);
        EXPECT_EQ(Physics::SphereCastAll(origin, 0.25f, {0, 0, 1}, 1000).size(), static_cast<std::size_t>(ahead));
        // Without a box ahead there is no hit to examine, and -1 must not be used as an index
        // below.
        if (c.nearest < 0) continue;
        // For index 12 this is 5 + 36 - 0.5 = 40.5, so from 40 the ray travels 0.5 and the sphere,
        // shorter by its radius, 0.25.
        const float face = 5.0f + 3.0f * c.nearest - 0.5f;
        EXPECT_EQ(hit.collider(), row[static_cast<std::size_t>(c.nearest)]);
        EXPECT_NEAR(hit.distance, face - c.startZ, Exact);
        EXPECT_EQ(sphereHit.collider(), row[static_cast<std::size_t>(c.nearest)]);
        EXPECT_NEAR(sphereHit.distance, face - 0.25f - c.startZ, Curved);
    }
}
