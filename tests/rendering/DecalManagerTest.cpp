// Decals: placement flat on one surface (flat, over an edge, tilted), the proximity rule, eviction out of view before
// the oldest, reset, the glow's fade; and the first level's marks from the player's own shots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/FlatSprite.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "rendering/DecalGlowFadeEffect.h"
#include "rendering/DecalManager.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

using Engine::SceneObject;
using Engine::Vector3;

// Puts marks on box surfaces through the static CreateDecal and reads back the manager's list, its
// children and the marks' own transforms. The fixture sets up one manager, a template mark and a
// floor whose top is at height 0. Hits are written by hand, not ray-cast, so a test can aim at an
// edge or at empty space. A removed mark leaves the list at once but its object goes at the next
// Step, so tests check the list first and the child count after stepping.
class DecalManagerTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        world = Engine::Layers::NameToLayer("World");
        manager = SceneObject::Create("LevelCommon")->AddComponent<DecalManager>();
        // NameToLayer gives a layer's index while the mask wants its bit, hence the shift.
        manager->_decalSurfaceMask = 1 << world;
        decal = SceneObject::CreateTemplate("Mark");
        // Half a unit on a side: an edge is 0.25 from the centre and a corner about 0.35. The edge
        // and ramp cases are placed to suit these distances.
        decal->AddComponent<Engine::FlatSprite>()->SetSize(0.5f, 0.5f);
        // One unit thick and centred at -0.5, so its top is at height 0, where FloorHit puts its
        // points. It spans -10 to 10 in x and z.
        Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        Step();
    }

    // A negative layer stands for the world layer, because a default argument cannot name a
    // non-static member.
    SceneObject* Box(const std::string& name, const Vector3& position, const Vector3& size,
                     const Engine::Quaternion& rotation = Engine::QuaternionIdentity, int layer = -1) {
        SceneObject* box = SceneObject::Create(name);
        box->layer(layer < 0 ? world : layer);
        box->transform()->SetPositionAndRotation(position, rotation);
        box->AddComponent<Engine::BoxCollider>()->size(size);
        // Brings the physics scene up to date with the new pose, so that a CreateDecal right after
        // this call can find the box without a Step between.
        Engine::Physics::SyncTransforms();
        return box;
    }

    // Just the point and the normal are filled in; no collider is named, so the surface has to be
    // found from these two.
    static Engine::RaycastHit FloorHit(float x, float z) {
        Engine::RaycastHit hit;
        hit.point = {x, 0, z};
        hit.normal = {0, 1, 0};
        return hit;
    }

    // A camera looking straight down at the floor that sees z from -2 to 2.
    void CameraOverFloor() {
        SceneObject* object = SceneObject::Create("Main Camera");
        // The tag makes this the main camera; without such a camera the tests have no view to
        // define.
        object->tag(Engine::Camera::MainCameraTag);
        object->transform()->SetPositionAndRotation({0, 10, 0}, Engine::Euler(90, 0, 0));
        auto* camera = object->AddComponent<Engine::Camera>();
        camera->orthographic = true;
        // Half the visible height. At 1920 by 1080 the view also reaches 2 * 16 / 9, about 3.6, to
        // each side, so marks at x = 1.5 and -1.5 are in view and one at z = 5 is not.
        camera->orthographicSize = 2;
    }

    int world = 0;
    DecalManager* manager = nullptr;
    SceneObject* decal = nullptr;
};

// The mark becomes a child of the manager, which is why other tests can count marks by childCount.
TEST_F(DecalManagerTest, AMarkLiesOnTheSurfaceBehindTheHitFacingOut) {
    SceneObject* made = DecalManager::CreateDecal(decal, FloorHit(1, 2));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform()->parent(), manager->transform());
    const Vector3 p = made->transform()->position();
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 0.01f, 1e-5f) << "hovering in front of the surface";
    EXPECT_NEAR(p.z, 2, 1e-5f);
    // Turns the mark's own forward axis into world space; a y of 1 means it points along the
    // floor's normal.
    const Vector3 forward = made->transform()->rotation() * Vector3(0, 0, 1);
    EXPECT_NEAR(forward.y, 1, 1e-5f) << "it looks along the surface normal; the sprite lies flat";
    ASSERT_EQ(manager->decals().size(), 1u);
    EXPECT_EQ(manager->decals()[0].get(), made);
}

// The three accepted hits are 30 or about 20 units apart, so the minimum distance between marks
// cannot affect a later case. The ledge ends at x = 2, and a hit at 1.9 reaches 2.15 or further.
TEST_F(DecalManagerTest, NothingIsPlacedWhereTheFootprintIsNotFlatOnOneSurface) {
    // A ledge to hang over; two flat slabs, each met at x = 20 and x = -20 by a slab tilted past the tolerance and
    // one tilted within it; a slab on another layer.
    Box("Ledge", {0, -0.5f, 30}, {4, 1, 4});
    Box("Slab", {19, -0.5f, 0}, {2, 1, 2});
    // Turned by 0.2 degrees, a slab of half-width 1 moves its top by no more than about 0.0035.
    // There is still a surface under the corner, so it is the tilt that refuses the mark, not a
    // gap.
    Box("Steep ramp", {21, -0.5f, 0}, {2, 1, 2}, Engine::Euler(0, 0, 0.2f));
    Box("Other slab", {-19, -0.5f, 0}, {2, 1, 2});
    Box("Gentle ramp", {-21, -0.5f, 0}, {2, 1, 2}, Engine::Euler(0, 0, 0.05f));
    Box("Prop", {0, -0.5f, -30}, {4, 1, 4}, Engine::QuaternionIdentity, Engine::Layers::NameToLayer("Prop"));

    const struct {
        const char* what;
        Engine::RaycastHit hit;
        bool placed;
    } cases[] = {
        {"flat floor", FloorHit(0, 0), true},
        {"over the ledge's edge", FloorHit(1.9f, 30), false},
        {"inside the ledge", FloorHit(0, 30), true},
        // Whatever the spin, a corner of the half-unit square reaches 0.25 across the join.
        {"with a corner on a surface tilted 0.2 degrees", FloorHit(19.95f, 0), false},
        {"with a corner on a surface tilted 0.05 degrees", FloorHit(-19.95f, 0), true},
        {"on a layer decals do not lie on", FloorHit(0, -30), false},
        {"where nothing is behind the hit", FloorHit(0, 60), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecalManager::CreateDecal(decal, c.hit) != nullptr, c.placed);
    }
}

// Quality level 1 refuses a mark and level 2 accepts the same hit, so the limit lies between them.
TEST_F(DecalManagerTest, LowQualityOrNoManagerPlacesNothing) {
    Engine::QualitySettings::SetQualityLevel(1);
    EXPECT_EQ(DecalManager::CreateDecal(decal, FloorHit(0, 0)), nullptr);
    Engine::QualitySettings::SetQualityLevel(2);
    EXPECT_NE(DecalManager::CreateDecal(decal, FloorHit(0, 0)), nullptr);
    Engine::Object::Destroy(manager->sceneObject());
    // Lets the destruction take effect. The static call must then notice that its manager is gone;
    // the hit at (3, 3) is on plain floor, so nothing else accounts for the null.
    Step();
    EXPECT_EQ(DecalManager::CreateDecal(decal, FloorHit(3, 3)), nullptr);
}

// The comparison is strict. Marks at 0 and 0.5 are nearer than 1 and the older one goes; 1.5 is
// exactly 1 from the survivor at 0.5, and both stay.
TEST_F(DecalManagerTest, ANewMarkRemovesOlderOnesNearerThanTheMinimumDistance) {
    DecalManager::CreateDecal(decal, FloorHit(0, 0));
    SceneObject* second = DecalManager::CreateDecal(decal, FloorHit(0.5f, 0));
    ASSERT_EQ(manager->decals().size(), 1u) << "0.5 apart: the newer replaces the older";
    EXPECT_EQ(manager->decals()[0].get(), second);
    DecalManager::CreateDecal(decal, FloorHit(1.5f, 0));
    EXPECT_EQ(manager->decals().size(), 2u) << "exactly 1 apart: both stay";
}

// Marks are at least 1.5 apart, so none is removed for being too near. Before the fourth the list
// is oldest, outOfView, third; the one at z = 5 goes although it is not the oldest. Before the
// fifth it is oldest, third, fourth, all in view, and the front entry goes.
TEST_F(DecalManagerTest, AtTheLimitTheFirstMarkOutOfViewGoesBeforeTheOldest) {
    CameraOverFloor();
    manager->_maxDecals = 3;
    SceneObject* oldest = DecalManager::CreateDecal(decal, FloorHit(0, 0));
    SceneObject* outOfView = DecalManager::CreateDecal(decal, FloorHit(0, 5));
    SceneObject* third = DecalManager::CreateDecal(decal, FloorHit(1.5f, 0));
    SceneObject* fourth = DecalManager::CreateDecal(decal, FloorHit(-1.5f, 0));
    ASSERT_EQ(manager->decals().size(), 3u);
    EXPECT_EQ(manager->decals()[0].get(), oldest) << "the oldest is in view and stays";
    EXPECT_EQ(manager->decals()[1].get(), third);
    EXPECT_EQ(manager->decals()[2].get(), fourth);
    (void)outOfView;

    SceneObject* fifth = DecalManager::CreateDecal(decal, FloorHit(0, 1.5f));
    ASSERT_EQ(manager->decals().size(), 3u) << "every mark in view: the oldest goes";
    EXPECT_EQ(manager->decals()[0].get(), third);
    EXPECT_EQ(manager->decals()[2].get(), fifth);
    // Eviction has already shortened the list; the two evicted objects stop being children once
    // the frame has run.
    Step();
    EXPECT_EQ(manager->transform()->childCount(), 3) << "the removed marks are destroyed";
}

// Marks are 2 apart, so all three are kept until they are cleared. The restart arrives as a
// message by name, not as a call to Reset, and must empty the list at once.
TEST_F(DecalManagerTest, ResetAndARestartClearTheMarks) {
    manager->Reset();  // empty: nothing happens
    for (int i = 0; i < 3; ++i) DecalManager::CreateDecal(decal, FloorHit(2.0f * i, 0));
    ASSERT_EQ(manager->decals().size(), 3u);
    SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_TRUE(manager->decals().empty());
    Step();
    EXPECT_EQ(manager->transform()->childCount(), 0);
}

// Eight marks from x = -7 to 7, 2 apart, stay on the floor and clear of each other, so each
// placement has to succeed.
TEST_F(DecalManagerTest, SpinsAreWholeDegreesFromTheManagersOwnStream) {
    Engine::Random::InitState(3);
    // A snapshot to compare with after the loop: a single draw from the shared sequence would
    // change the state.
    const Engine::Random::State before = Engine::Random::state();
    bool turned = false;
    for (int i = 0; i < 8; ++i) {
        SceneObject* made = DecalManager::CreateDecal(decal, FloorHit(-7.0f + 2.0f * i, 0));
        ASSERT_NE(made, nullptr);
        // The rotation is the facing followed by the spin, so multiplying by the inverse of the
        // facing leaves the turn about the mark's own z axis.
        const Engine::Quaternion spin =
            Engine::Inverse(Engine::LookRotation({0, 1, 0})) * made->transform()->rotation();
        const float degrees = Engine::EulerAngles(spin).z;
        EXPECT_NEAR(degrees, std::round(degrees), 1e-2f);
        // A spin of 0 is also a whole degree, so one mark that visibly turned is needed to show
        // that spinning happens at all.
        turned = turned || std::abs(degrees) > 0.5f;
    }
    EXPECT_TRUE(turned);
    EXPECT_TRUE(Engine::Random::state() == before) << "a decal drew from the game's shared random sequence";
}

// The colour is already replaced when CreateDecal returns, before a frame has run. After that the
// fade changes alpha and leaves red at 1.
TEST_F(DecalManagerTest, AGlowingMarkTakesTheLightAndFadesOutOverItsDuration) {
    auto* glow = decal->AddComponent<DecalGlowFadeEffect>();
    glow->_fadeDuration = 1;
    // A dim, translucent start, so that white afterwards can only have been set by the glow.
    decal->GetComponent<Engine::FlatSprite>()->SetColor({0.3f, 0.3f, 0.3f, 0.3f});
    SceneObject* made = DecalManager::CreateDecal(decal, FloorHit(0, 0));
    ASSERT_NE(made, nullptr);
    auto* sprite = made->GetComponent<Engine::FlatSprite>();
    EXPECT_EQ(sprite->color, Engine::Color(1, 1, 1, 1)) << "white where the scene has no light probes";

    // 30 frames of 1/60 second are half of the one-second fade. The tolerance of 0.02 allows for
    // one frame more or less, about 0.017.
    Step(30);
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.02f);
    EXPECT_EQ(sprite->color.r, 1);
    // 61 frames in total pass the end of the fade, and alpha must stop at exactly 0 and not go
    // below it.
    Step(31);
    EXPECT_EQ(sprite->color.a, 0);
    // A new colour set after the end shows whether the effect still writes; five more frames must
    // leave it as it is.
    sprite->SetColor({0, 1, 0, 0.7f});
    Step(5);
    EXPECT_EQ(sprite->color, Engine::Color(0, 1, 0, 0.7f)) << "a finished fade leaves the colour alone";
}

}  // namespace
