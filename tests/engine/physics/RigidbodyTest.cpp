// Rigid bodies under gravity, forces, explosions, kinematic moves and sleep, against answers worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

using Engine::ForceMode;
using Engine::Physics;
using Engine::Rigidbody;
using Engine::Vector3;
using PhysicsTesting::PhysicsTest;
using PhysicsTesting::FixedStep;

namespace {

constexpr float G = 9.81f;
constexpr float Tolerance = 1e-4f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = Tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class RigidbodyTest : public PhysicsTest {
protected:
    static Rigidbody* Crate(const Vector3& position, float mass, bool gravity = true) {
        Engine::BoxCollider* box = Box("crate", position, {1, 1, 1});
        auto* body = box->sceneObject()->AddComponent<Rigidbody>();
        body->mass(mass);
        body->useGravity(gravity);
        return body;
    }
};

}  // namespace

TEST_F(RigidbodyTest, FallsUnderGravityStepByStep) {
    Rigidbody* body = Crate({0, 10, 0}, 1);
    EXPECT_FLOAT_EQ(Physics::gravity().y, -G);
    Step(10);
    // Each step adds g dt to the speed, then moves by the new speed: after n steps the drop is g dt^2 n (n + 1) / 2.
    ExpectNear(body->velocity(), {0, -G * 10 * FixedStep, 0});
    EXPECT_NEAR(body->transform()->position().y, 10 - G * FixedStep * FixedStep * 55, Tolerance);
    EXPECT_EQ(body->position(), body->transform()->position());

    Physics::gravity({0, 0, 0});
    const Vector3 before = body->velocity();
    Step(5);
    ExpectNear(body->velocity(), before);
}

TEST_F(RigidbodyTest, AForceActsOverOneStepAndAnImpulseAtOnceAtTheNextStep) {
    Rigidbody* body = Crate({0, 0, 0}, 2, false);
    Step(1);
    body->AddForce({10, 0, 0});
    body->AddForce({0, 4, 0}, ForceMode::Impulse);
    body->AddForce({0, 0, 1}, ForceMode::VelocityChange);
    body->AddForce({3, 0, 0}, ForceMode::Acceleration);
    {
        SCOPED_TRACE("forces wait for the next step");
        ExpectNear(body->velocity(), {0, 0, 0});
    }
    Step(1);
    // 10 / 2 x 0.02 + 3 x 0.02, 4 / 2, 1.
    ExpectNear(body->velocity(), {0.1f + 0.06f, 2, 1});
    Step(1);
    {
        SCOPED_TRACE("and act once");
        ExpectNear(body->velocity(), {0.16f, 2, 1});
    }
}

TEST_F(RigidbodyTest, AForceAtAPointAlsoTurnsTheBody) {
    Engine::SphereCollider* ball = Sphere("ball", {0, 0, 0}, 0.5f);
    auto* body = ball->sceneObject()->AddComponent<Rigidbody>();
    body->mass(2);
    body->useGravity(false);
    Step(1);
    ExpectNear(body->worldCenterOfMass(), {0, 0, 0});
    // Torque (0.5, 0, 0) x (0, 0, 10) = (0, -5, 0) on a solid ball of inertia 0.4 m r^2 = 0.2.
    body->AddForceAtPosition({0, 0, 10}, {0.5f, 0, 0});
    Step(1);
    ExpectNear(body->velocity(), {0, 0, 10.0f / 2 * FixedStep});
    ExpectNear(body->angularVelocity(), {0, -5 / 0.2f * FixedStep, 0});
}

TEST_F(RigidbodyTest, ExplosionForceFollowsTheFormula) {
    // A 2 kg crate resting on a floor, with the explosion 2 m under its centre inside a radius of 5: the velocity
    // changes by 10 x (1 - 2 / 5) / 2 = 3 m/s straight up; the step that applies it also adds gravity's -g dt.
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* resting = Crate({0, 0.5f, 0}, 2);
    Step(30);
    ASSERT_NEAR(resting->transform()->position().y, 0.5f, 0.01f);
    resting->AddExplosionForce(10, resting->worldCenterOfMass() - Vector3(0, 2, 0), 5, 0, ForceMode::Impulse);
    Step(1);
    EXPECT_NEAR(resting->velocity().y, 3 - G * FixedStep, 1e-3f);
    EXPECT_NEAR(resting->velocity().x, 0, 1e-3f);

    // In free space, 3 m to the side with the centre lowered by 1 for the direction: 10 x (1 - 3 / 5) / 2 = 2 m/s
    // along (-3, 1, 0) / sqrt(10). Each case starts from the same place at rest.
    Rigidbody* free = Crate({20, 0, 0}, 2, false);
    auto resetFree = [free] {
        free->position({20, 0, 0});
        free->velocity({0, 0, 0});
    };
    const float unit = 1 / std::sqrt(10.0f);
    const Vector3 away = Vector3(-3 * unit, unit, 0);
    Step(1);
    free->AddExplosionForce(10, {23, 0, 0}, 5, 1, ForceMode::Impulse);
    Step(1);
    ExpectNear(free->velocity(), away * 2.0f);
    // As a force it acts over one step.
    resetFree();
    free->AddExplosionForce(10, {23, 0, 0}, 5, 1);
    Step(1);
    ExpectNear(free->velocity(), away * 2.0f * FixedStep);
    // Beyond the radius nothing happens; a radius of zero has no limit and no falloff.
    resetFree();
    free->AddExplosionForce(10, {26, 0, 0}, 5, 0, ForceMode::Impulse);
    Step(1);
    ExpectNear(free->velocity(), {0, 0, 0});
    resetFree();
    free->AddExplosionForce(10, {120, 0, 0}, 0, 0, ForceMode::Impulse);
    Step(1);
    ExpectNear(free->velocity(), {-5, 0, 0});
}

TEST_F(RigidbodyTest, AKinematicBodyIgnoresForcesAndGravityAndMovesWhereItIsSent) {
    Rigidbody* body = Crate({0, 2, 0}, 1);
    body->isKinematic(true);
    Step(1);
    body->AddForce({100, 0, 0}, ForceMode::Impulse);
    body->AddForceAtPosition({0, 100, 0}, {1, 2, 0});
    body->AddExplosionForce(1000, {0, 1, 0}, 10, 0, ForceMode::Impulse);
    Step(20);
    ExpectNear(body->transform()->position(), {0, 2, 0});
    ExpectNear(body->velocity(), {0, 0, 0});

    body->MovePosition({1, 2, 0});
    {
        SCOPED_TRACE("the move happens at the step");
        ExpectNear(body->transform()->position(), {0, 2, 0});
    }
    Step(1);
    ExpectNear(body->transform()->position(), {1, 2, 0});
    {
        SCOPED_TRACE("the speed it was moved at");
        ExpectNear(body->velocity(), {1 / FixedStep, 0, 0});
    }
}

TEST_F(RigidbodyTest, AKinematicBodyPushesADynamicOne) {
    Rigidbody* pusher = Crate({0, 0, 0}, 1, false);
    pusher->isKinematic(true);
    Rigidbody* pushed = Crate({1.5f, 0, 0}, 1, false);
    Step(1);
    for (int i = 1; i <= 20; ++i) {
        pusher->MovePosition({0.05f * static_cast<float>(i), 0, 0});
        Step(1);
    }
    EXPECT_GT(pushed->transform()->position().x, 1.6f);
    EXPECT_GT(pushed->velocity().x, 0.5f);
}

TEST_F(RigidbodyTest, ARestingBodyFallsAsleepAndAForceWakesIt) {
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* body = Crate({0, 0.5f, 0}, 1);
    int steps = 0;
    while (!body->IsSleeping() && steps < 300) {
        Step(1);
        ++steps;
    }
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_GE(steps, 100) << "two seconds at rest first";
    const Vector3 restingAt = body->transform()->position();
    Step(10);
    EXPECT_EQ(body->transform()->position(), restingAt);

    body->AddForce({0, 50, 0}, ForceMode::Impulse);
    EXPECT_FALSE(body->IsSleeping()) << "woken at once";
    Step(1);
    EXPECT_GT(body->transform()->position().y, restingAt.y);

    body->Sleep();
    EXPECT_TRUE(body->IsSleeping());
    ExpectNear(body->velocity(), {0, 0, 0});
    body->WakeUp();
    EXPECT_FALSE(body->IsSleeping());
}

TEST_F(RigidbodyTest, MovingTheTransformByHandTeleportsTheBodyAndKeepsItsSpeed) {
    Rigidbody* body = Crate({0, 0, 0}, 1, false);
    body->velocity({1, 0, 0});
    Step(1);
    body->transform()->position({10, 0, 0});
    Step(1);
    ExpectNear(body->transform()->position(), {10 + FixedStep, 0, 0});
    ExpectNear(body->velocity(), {1, 0, 0});
}

TEST_F(RigidbodyTest, TheBodysShapeIsItsCollidersAndItsCentreOfMassTheirMiddle) {
    Engine::SceneObject* o = Engine::SceneObject::Create("dumbbell");
    o->transform()->position({0, 5, 0});
    auto* left = o->AddComponent<Engine::BoxCollider>();
    left->center({-1, 0, 0});
    auto* right = o->AddComponent<Engine::BoxCollider>();
    right->center({3, 0, 0});
    right->size({2, 2, 2});  // eight times the volume of the left one
    auto* body = o->AddComponent<Rigidbody>();
    body->useGravity(false);
    Step(1);
    EXPECT_EQ(left->attachedRigidbody(), body);
    EXPECT_EQ(right->attachedRigidbody(), body);
    // (1 x -1 + 8 x 3) / 9 = 23 / 9.
    ExpectNear(body->worldCenterOfMass(), {23.0f / 9.0f, 5, 0});

    // The shape moves with the body: a ray meets the right box where the body has carried it.
    body->velocity({0, 0, 1});
    Step(10);
    Engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 10, 10 * FixedStep}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider(), right);
    EXPECT_NEAR(hit.distance, 4, Tolerance);

    Engine::Object::DestroyImmediate(body);
    EXPECT_EQ(left->attachedRigidbody(), nullptr) << "without its body the collider is static";
}
