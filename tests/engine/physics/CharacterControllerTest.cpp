// The character controller walking a level of boxes: standing, falling, sliding along walls, steps and slopes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

using Engine::AngleAxis;
using Engine::CharacterController;
using Engine::CollisionFlags;
using Engine::Physics;
using Engine::Vector3;
using PhysicsTesting::Count;
using PhysicsTesting::FixedStep;
using PhysicsTesting::PhysicsTest;

namespace {

constexpr float G = 9.81f;
constexpr float Skin = 0.08f;     // the controller's default skin: it stands this far above the ground
constexpr float Settle = 0.003f;  // sweeps stop about a millimetre short; the skin's gap is kept to this

bool Has(CollisionFlags flags, CollisionFlags flag) { return (flags & flag) != CollisionFlags::None; }

class CharacterControllerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Box("floor", {0, -0.5f, 0}, {60, 1, 60});
    }

    // A controller 2 high with radius 0.5 whose feet are at its object's origin.
    static CharacterController* Player(const Vector3& feet) {
        Engine::SceneObject* o = Engine::SceneObject::Create("player");
        o->transform()->position(feet);
        auto* cc = o->AddComponent<CharacterController>();
        cc->center({0, 1, 0});
        return cc;
    }

    // Walks as a game does: a horizontal speed, gravity gathered while in the air, a small push down on the
    // ground. Returns the flags of the last move.
    CollisionFlags Walk(CharacterController* cc, const Vector3& speed, int frames) {
        CollisionFlags flags = CollisionFlags::None;
        for (int i = 0; i < frames; ++i) {
            fall = cc->isGrounded() ? -1.0f : fall - G * FixedStep;
            flags = cc->Move(Vector3(speed.x, fall, speed.z) * FixedStep);
        }
        return flags;
    }

    static Vector3 Feet(const CharacterController* cc) { return cc->transform()->position(); }

    float fall = 0;  // metres per second, downward negative
};

}  // namespace

TEST_F(CharacterControllerTest, StandsOnTheGroundItFellOnto) {
    CharacterController* cc = Player({0, 0.5f, 0});
    EXPECT_FALSE(cc->isGrounded());
    Walk(cc, {0, 0, 0}, 30);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_EQ(cc->collisionFlags(), CollisionFlags::Below);
    EXPECT_NEAR(Feet(cc).y, Skin, Settle);
    const float standing = Feet(cc).y;
    Walk(cc, {0, 0, 0}, 30);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Feet(cc).y, standing, 1e-4f) << "standing still, it stays put";
}

TEST_F(CharacterControllerTest, WalksOffAnEdgeAndFallsFreely) {
    Box("platform", {0, 5.5f, 0}, {4, 1, 4});  // its top at 6, its edge at x = 2
    CharacterController* cc = Player({0, 6.1f, 0});
    Walk(cc, {0, 0, 0}, 10);
    ASSERT_TRUE(cc->isGrounded());
    while (Feet(cc).x < 2.6f) Walk(cc, {2, 0, 0}, 1);
    // Clear of the edge, nothing is below: every move goes all the way.
    for (int i = 0; i < 10; ++i) {
        const Vector3 before = Feet(cc);
        const float expected = (fall - G * FixedStep) * FixedStep;
        const CollisionFlags flags = Walk(cc, {2, 0, 0}, 1);
        EXPECT_EQ(flags, CollisionFlags::None);
        EXPECT_FALSE(cc->isGrounded());
        EXPECT_NEAR(Feet(cc).y - before.y, expected, 1e-5f);
        EXPECT_NEAR(Feet(cc).x - before.x, 2 * FixedStep, 1e-5f);
    }
    EXPECT_LT(Feet(cc).y, 6 - 0.1f);
    EXPECT_NEAR(cc->velocity().y, 0, 1e-6f) << "no frame has run, so the frame time is zero";
}

TEST_F(CharacterControllerTest, SlidesAlongAWallMetAtFortyFiveDegreesAtTheSpeedAlongIt) {
    Engine::BoxCollider* wall = Box("wall", {0, 2, 5}, {40, 4, 1});  // its face at z = 4.5
    CharacterController* cc = Player({0, 0, 3});
    Record(cc, "player");
    Walk(cc, {0, 0, 0}, 5);
    const float speed = 4;
    const Vector3 heading = Vector3(std::sin(45 * Engine::Deg2Rad), 0, std::cos(45 * Engine::Deg2Rad)) * speed;
    Walk(cc, heading, 30);  // it reaches the wall after about 16 frames
    EXPECT_NEAR(Feet(cc).z, 4.5f - 0.5f - Skin, Settle);
    const Vector3 touching = Feet(cc);
    const CollisionFlags flags = Walk(cc, heading, 25);
    EXPECT_TRUE(Has(flags, CollisionFlags::Sides));
    EXPECT_TRUE(Has(flags, CollisionFlags::Below));
    // Along the wall it keeps the part of its speed that runs along it: 4 cos 45 m/s.
    EXPECT_NEAR(Feet(cc).x - touching.x, speed * std::cos(45 * Engine::Deg2Rad) * 25 * FixedStep, 2e-3f);
    EXPECT_NEAR(Feet(cc).z, touching.z, 1e-3f);
    EXPECT_NEAR(Feet(cc).y, Skin, Settle);
    EXPECT_GE(Count("player ControllerHit wall"), 1);

    // On a layer the wall's layer ignores, it walks through.
    Physics::IgnoreLayerCollision(8, 9);
    wall->sceneObject()->layer(9);
    cc->sceneObject()->layer(8);
    Walk(cc, {0, 0, speed}, 50);
    EXPECT_GT(Feet(cc).z, 6);
}

namespace {

// Takes no physics call: a move's hits skip it.
class Bystander : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Bystander, Engine::Behaviour>("ControllerBystander");
        return info;
    }
};

}  // namespace

// A move tells the behaviours that take the call once for each collider it met, whatever stood beside them before,
// and a listener added after moves that had none hears the next.
TEST_F(CharacterControllerTest, EachMoveTellsItsListenersOnceForEachColliderMet) {
    Engine::RegisterType<Bystander>();
    Box("wall", {0, 2, 5}, {40, 4, 1});  // its face at z = 4.5
    CharacterController* cc = Player({0, 0, 3});
    cc->sceneObject()->AddComponent<Bystander>();
    Walk(cc, {0, 0, 0}, 5);
    EXPECT_TRUE(PhysicsTesting::Calls().empty());

    Record(cc, "player");
    cc->Move({0, -0.05f, 0});
    EXPECT_EQ(PhysicsTesting::Calls(), (std::vector<std::string>{"player ControllerHit floor"}));

    PhysicsTesting::Calls().clear();
    cc->Move({0.5f, -0.05f, 2});  // into the wall, sliding along it and the floor
    EXPECT_EQ(Count("player ControllerHit wall"), 1);
    EXPECT_EQ(Count("player ControllerHit floor"), 1);
    EXPECT_EQ(PhysicsTesting::Calls().size(), 2u);
}

TEST_F(CharacterControllerTest, ClimbsAStepNoHigherThanItsStepOffset) {
    struct Case {
        float stepOffset;
        bool climbs;
    };
    for (const Case c : {Case{0.4f, true}, Case{0.2f, false}}) {
        SCOPED_TRACE("step offset " + std::to_string(c.stepOffset));
        Restart();
        Box("floor", {0, -0.5f, 0}, {60, 1, 60});
        Box("step", {7, 0.15f, 0}, {10, 0.3f, 10});  // 0.3 high, its face at x = 2
        CharacterController* cc = Player({0, 0, 0});
        cc->stepOffset(c.stepOffset);
        fall = 0;
        Walk(cc, {0, 0, 0}, 5);
        Walk(cc, {2, 0, 0}, 100);
        if (c.climbs) {
            EXPECT_NEAR(Feet(cc).y, 0.3f + Skin, Settle);
            EXPECT_NEAR(Feet(cc).x, 4, 0.01f) << "up the step without losing speed";
            EXPECT_TRUE(cc->isGrounded());
        } else {
            EXPECT_NEAR(Feet(cc).y, Skin, Settle);
            // Its bottom sphere grown by the skin (centre 0.58 up, radius 0.58) rests against the step's edge at
            // 0.3, which stops the centre sqrt(0.58^2 - 0.28^2) short of the face.
            const float reach = 0.5f + Skin;
            EXPECT_NEAR(Feet(cc).x, 2 - std::sqrt(reach * reach - (reach - 0.3f) * (reach - 0.3f)), Settle);
            EXPECT_TRUE(Has(cc->collisionFlags(), CollisionFlags::Sides));
        }
    }
}

TEST_F(CharacterControllerTest, RefusesSlopesSteeperThanItsLimit) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{60, false}, Case{30, true}}) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
        Restart();
        Box("floor", {0, -0.5f, 0}, {60, 1, 60});
        // A slab turned about Z so its top face rises toward +X from the floor at x = 2.
        const float a = c.degrees * Engine::Deg2Rad;
        const Vector3 along(std::cos(a), std::sin(a), 0), normal(-std::sin(a), std::cos(a), 0);
        Box("slope", Vector3(2, 0, 0) + along * 10.0f - normal * 0.5f, {20, 1, 20}, AngleAxis(c.degrees, {0, 0, 1}));
        CharacterController* cc = Player({0, 0, 0});
        ASSERT_FLOAT_EQ(cc->slopeLimit(), 45);
        fall = 0;
        Walk(cc, {0, 0, 0}, 5);
        Walk(cc, {2, 0, 0}, 100);
        // The bottom sphere grown by the skin (radius 0.58, centre 0.5 above the feet) rests on the slope.
        const float reach = 0.5f + Skin;
        if (c.climbs) {
            // It keeps its speed: four metres, two of them up the slope, which puts the sphere's centre
            // 2 tan 30 + 0.58 / cos 30 up.
            EXPECT_NEAR(Feet(cc).x, 4, 0.01f);
            EXPECT_NEAR(Feet(cc).y, (Feet(cc).x - 2) * std::tan(a) + reach / std::cos(a) - 0.5f, Settle);
            EXPECT_TRUE(cc->isGrounded());
        } else {
            // It stays on the floor with the sphere against the slope's foot: the centre at 0.58 above the floor is
            // 0.58 from the plane when it is 0.58 (1 - cos 60) / sin 60 short of x = 2.
            EXPECT_NEAR(Feet(cc).y, Skin, Settle);
            EXPECT_NEAR(Feet(cc).x, 2 - reach * (1 - std::cos(a)) / std::sin(a), Settle);
            EXPECT_TRUE(Has(cc->collisionFlags(), CollisionFlags::Sides));
        }
    }
}

TEST_F(CharacterControllerTest, AMoveUpIntoACeilingStopsThereAndReportsAbove) {
    Box("ceiling", {0, 3.5f, 0}, {10, 1, 10});  // its underside at 3
    CharacterController* cc = Player({0, 0, 0});
    Walk(cc, {0, 0, 0}, 5);
    const CollisionFlags flags = cc->Move({0, 2, 0});
    EXPECT_EQ(flags, CollisionFlags::Above);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(Feet(cc).y + 2, 3 - Skin, Settle) << "its head stops a skin below the ceiling";
}

TEST_F(CharacterControllerTest, StartingInsideSomethingItIsPushedOut) {
    Box("crate", {0, 0.1f, 0}, {4, 0.4f, 4});  // its top at 0.3, above the feet
    CharacterController* cc = Player({0, 0, 0});
    cc->Move({0, -0.01f, 0});
    EXPECT_NEAR(Feet(cc).y, 0.3f + Skin, Settle);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, QueriesAndTriggersSeeTheController) {
    CharacterController* cc = Player({0, 0, 0});
    Engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider(), cc);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(Physics::OverlapSphere({0, 2.5f, 0}, 0.6f), std::vector<Engine::Collider*>{cc});

    Engine::BoxCollider* volume = Box("volume", {3, 1, 0}, {1, 2, 4});
    volume->isTrigger(true);
    Record(volume, "volume");
    Walk(cc, {0, 0, 0}, 5);
    for (int frame = 0; frame < 100; ++frame) {
        Walk(cc, {4, 0, 0}, 1);
        Step(1);
    }
    EXPECT_GT(Feet(cc).x, 6) << "it walks through the trigger";
    EXPECT_EQ(Count("volume TriggerEnter player"), 1);
    EXPECT_EQ(Count("volume TriggerExit player"), 1);
}

TEST_F(CharacterControllerTest, AnInactiveControllerDoesNotMove) {
    CharacterController* cc = Player({0, 1, 0});
    cc->enabled(false);
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Feet(cc), Vector3(0, 1, 0));
    EXPECT_TRUE(log().Contains("CharacterController.Move called on inactive controller", Engine::LogLevel::Error));
}

// Before it moves, the capsule is pushed out of what its skin overlaps by more than a millimetre, and left where it
// is when the overlap is shallower: on the level floor and on a slab turned about Y away from the origin, whose
// frame the test of a box must use.
TEST_F(CharacterControllerTest, IsPushedOutOfTheGroundOnlyWhenItSinksDeeperThanAMillimetre) {
    Box("slab", {100, -0.5f, 20}, {8, 1, 8}, AngleAxis(30, Vector3(0, 1, 0)));  // its top at 0 too
    struct Case {
        Vector3 at;
        float depth;  // of the skin's bottom below the top
        bool pushed;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0005f, false}, {{0, 0, 0}, 0.003f, true}, {{0, 0, 0}, 0.2f, true},
        {{100, 0, 20}, 0.0005f, false}, {{100, 0, 20}, 0.003f, true}, {{102, 0, 18}, 0.2f, true},
    };
    for (const Case& c : cases) {
        CharacterController* cc = Player(c.at + Vector3(0, Skin - c.depth, 0));
        cc->Move({0.002f, 0, 0});  // sideways only: nothing but the push-out moves it up or down
        const float expected = c.pushed ? Skin : Skin - c.depth;
        EXPECT_NEAR(Feet(cc).y, expected, 2e-4f) << "at x " << c.at.x << ", " << c.depth << " m deep";
        cc->sceneObject()->SetActive(false);
    }
}

// Every sweep still meets what lies ahead of the capsule, whatever lies behind it: a rise beside a wall and into a
// ledge turned 45 degrees is stopped, and a rise off the ground it stands on is not.
TEST_F(CharacterControllerTest, RisingItMeetsWhatIsAheadAndLeavesTheGroundBehind) {
    Box("wall", {0, 2, 5}, {40, 4, 1});                                                   // its face at z = 4.5
    Box("ledge", {-20, 2.6f, 0}, {2, 0.2f, 2}, AngleAxis(45, Vector3(0, 1, 0)));  // its underside at 2.5
    CharacterController* beside = Player({0, 0, 4.5f - 0.5f - Skin});
    Walk(beside, {0, 0, 0}, 5);
    beside->Move({0, 1, 0.5f});
    EXPECT_NEAR(Feet(beside).z, 4.5f - 0.5f - Skin, Settle) << "the rise does not take it into the wall";
    EXPECT_NEAR(Feet(beside).y, Skin + 1, Settle);
    EXPECT_TRUE(Has(beside->collisionFlags(), CollisionFlags::Sides));

    CharacterController* under = Player({-20, 0, 0});
    Walk(under, {0, 0, 0}, 5);
    EXPECT_EQ(under->Move({0, 1, 0}), CollisionFlags::Above);
    EXPECT_NEAR(Feet(under).y + 2, 2.5f - Skin, Settle) << "its head stops a skin below the ledge";

    CharacterController* free = Player({10, 0, 0});
    Walk(free, {0, 0, 0}, 5);
    EXPECT_EQ(free->Move({0, 0.5f, 0}), CollisionFlags::None);
    EXPECT_NEAR(Feet(free).y, Skin + 0.5f, Settle);
}

// The same holds against another controller: its capsule is pushed out only of an overlap deeper than a millimetre.
TEST_F(CharacterControllerTest, IsPushedOutOfAnotherControllerOnlyWhenItSinksDeeperThanAMillimetre) {
    constexpr float Apart = 0.5f + 0.5f + Skin;  // the centres' distance where the skin touches the other capsule
    struct Case {
        float depth;
        bool pushed;
    };
    const Case cases[] = {{0.0005f, false}, {0.01f, true}, {0.3f, true}};
    float z = 0;
    for (const Case& c : cases) {
        CharacterController* still = Player({0, Skin, z});
        CharacterController* mover = Player({Apart - c.depth, Skin, z});
        mover->Move({0, 0, 0.002f});  // along the other, so only the push-out moves it apart
        const float expected = c.pushed ? Apart : Apart - c.depth;
        EXPECT_NEAR(Feet(mover).x - Feet(still).x, expected, 2e-4f) << c.depth << " m deep";
        z += 10;
    }
}
