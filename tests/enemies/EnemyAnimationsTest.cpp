// Enemy body animations: the clip per brain state, the crawler's charge and banks, the flyer's tilt limits,
// sinking and visibility gate, and the tank's joint limits and rates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "EnemyFixture.h"
#include "enemies/EnemyAnimations.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "player/DamageInfo.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;
using State = EnemyAI::State;

namespace {

// Builds one enemy per test, drives it by hand and reads the outcome from clip weights, mover
// values and joint rotations after a given number of frames. MakeAnimated stores the newest
// enemy's clip player, brain and mover in the fixture, and Weight and TargetAt work on those, so
// it has to be called first. A test then sets the brain's state, a target or the mover's inputs,
// steps, and checks what the animation component made of them. The hover and tank fixtures derived
// from it add a bare child transform that stands in for the model or the joint.
class EnemyAnimationsTest : public EnemyTest {
protected:
    // An enemy with a clip player holding the named looping clips and the component, configured before its first
    // frame; its brain's routines are stopped so the test alone sets its state.
    template <class T>
    T* MakeAnimated(std::initializer_list<const char*> clipNames, std::function<void(T*)> configure = {}) {
        EnemyAI* brain = AddEnemy<EnemyAI>(Vector3(0, 0, 0), false);
        Engine::SceneObject* object = brain->sceneObject();
        animation = object->AddComponent<Engine::Animation>();
        for (const char* name : clipNames) {
            // The fixture owns the clips and the clip player gets a raw pointer. Holding them by
            // unique_ptr keeps those addresses valid when the vector grows, also when a test calls
            // MakeAnimated several times.
            clips.push_back(std::make_unique<Engine::AnimationClip>(name, 1.0f, Engine::WrapMode::Loop));
            animation->AddClip(clips.back().get(), name);
        }
        T* component = object->AddComponent<T>();
        // Runs before the first frame, so the component finds its fields set when it starts. The
        // fixture's animation is already assigned here, which is why the callers' lambdas can read
        // it.
        if (configure) configure(component);
        Step(1);
        // Comes after the step, so that routines started during the first frame are stopped too.
        brain->StopAllCoroutines();
        this->brain = brain;
        mover = object->GetComponent<EnemyMovement>();
        return component;
    }

    // A clip that is missing or no longer enabled counts as 0, so a weight left over in a stopped
    // state is not mistaken for a playing clip.
    float Weight(const char* clip) const {
        const Engine::AnimationState* s = animation->GetState(clip);
        return s && s->enabled ? s->weight : 0.0f;
    }

    // Puts the target at a distance and an angle (degrees, to the right) off the enemy's nose.
    void TargetAt(float distance, float degrees) {
        // Turns the forward direction about the vertical axis: 10 m at 90 degrees gives (10, 0,
        // 0). The angle is relative to the enemy's nose because MakeAnimated puts the enemy at the
        // origin, and it holds while the enemy stays there unturned. Each call adds another
        // player.
        Actor* target = AddPlayer(Engine::AngleAxis(degrees, Vector3(0, 1, 0)) * Vector3(0, 0, distance));
        brain->currentTarget = target;
    }

    std::vector<std::unique_ptr<Engine::AnimationClip>> clips;
    Engine::Animation* animation = nullptr;
    EnemyAI* brain = nullptr;
    EnemyMovement* mover = nullptr;
};

TEST_F(EnemyAnimationsTest, TheGeneralAnimationPlaysTheClipOfEachStateItNames) {
    auto* body = MakeAnimated<EnemyAnimation>({"rest", "run", "aim", "shoot", "other"});
    body->_targetAnimation = animation;
    body->_idleAnimation = "rest";
    body->_activeAnimation = "run";
    body->_aimAnimation = "aim";
    body->_attackAnimation = "shoot";
    animation->Play("other");
    struct Case {
        State state;
        const char* clip;  // null: the state changes nothing
    };
    // The cases run in this order on one enemy, so a state without a clip is checked against the
    // clip before it: MeleeAttacking and Injured must leave "shoot" playing, and Deploying must
    // leave "rest".
    const Case cases[] = {{State::Active, "run"},         {State::Aiming, "aim"},     {State::Attacking, "shoot"},
                          {State::MeleeAttacking, nullptr}, {State::Injured, nullptr}, {State::Idle, "rest"},
                          {State::Deploying, nullptr}};
    const char* playing = "other";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        brain->stateMachine.state(c.state);
        Step(30);
        if (c.clip) playing = c.clip;
        EXPECT_NEAR(Weight(playing), 1.0f, 1e-3f);
    }
}

// No clip name is set on the component, so entering Active must leave the running clip at full
// weight instead of fading it out.
TEST_F(EnemyAnimationsTest, TheGeneralAnimationIgnoresAnEmptyClipName) {
    auto* body = MakeAnimated<EnemyAnimation>({"run"});
    body->_targetAnimation = animation;
    animation->Play("run");
    brain->stateMachine.state(State::Active);
    Step(30);
    EXPECT_NEAR(Weight("run"), 1.0f, 1e-3f);
}

TEST_F(EnemyAnimationsTest, TheCrawlerChargesByDistanceAndAngleOfItsTarget) {
    struct Case {
        float distance, degrees;
        float speed;
        const char* clip;
    };
    // At 10 m the speed falls with the angle: 6 at 20 degrees, 4.5 at 40, and 3 with the normal
    // clip at 50. At 13 m even a target straight ahead brings no charge. The case at -20 shows
    // that the side does not matter.
    const Case cases[] = {{10, 20, 6, "attackmode"},
                          {10, 40, 4.5f, "attackmode"},
                          {10, 50, 3, "normalmode"},
                          {13, 0, 3, "normalmode"},
                          {10, -20, 6, "attackmode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m, " << c.degrees << " degrees");
        // Inside the lambda, c is the crawler component and hides the loop's case of the same
        // name.
        auto* crawler = MakeAnimated<CrawlerAnimation>({"bankleft", "bankright", "normalmode", "attackmode", "attack"},
                                                       [this](CrawlerAnimation* c) { c->_animation = animation; });
        brain->stateMachine.state(State::Active);
        TargetAt(c.distance, c.degrees);
        // No case expects 99, so a component that left the speed alone would fail each of them.
        mover->moveSpeed(99);
        Step(90);
        EXPECT_FLOAT_EQ(mover->moveSpeed(), c.speed);
        EXPECT_NEAR(Weight(c.clip), 1.0f, 1e-3f);
        // Each case builds a new crawler at the origin; the old one is switched off so that it
        // does not go on running beside the next.
        crawler->sceneObject()->SetActive(false);
    }
}

TEST_F(EnemyAnimationsTest, TheCrawlerKeepsItsSpeedOutsideActive) {
    MakeAnimated<CrawlerAnimation>({"normalmode", "attackmode"},
                                   [this](CrawlerAnimation* c) { c->_animation = animation; });
    brain->stateMachine.state(State::Aiming);
    // A target this near and straight ahead would start a charge in Active, so the state alone has
    // to keep the speed at 7.
    TargetAt(5, 0);
    mover->moveSpeed(7);
    Step(10);
    EXPECT_FLOAT_EQ(mover->moveSpeed(), 7);
}

TEST_F(EnemyAnimationsTest, TheCrawlerBanksWithHysteresis) {
    MakeAnimated<CrawlerAnimation>({"bankleft", "bankright", "normalmode"},
                                   [this](CrawlerAnimation* c) { c->_animation = animation; });
    // The trailing underscore matters: a local type named Step would hide the fixture's Step
    // function, and the call in the loop below would no longer compile as a step.
    struct Step_ {
        float turn;
        float right, left;  // weights after a second
    };
    // The order is part of the test, since each result depends on the turn before it. The right
    // bank starts at 0.6, still holds at 0.4 and is gone at 0.2; the left one starts at -0.7,
    // holds at -0.3 and is gone at 0.
    const Step_ steps[] = {{0.6f, 1, 0}, {0.4f, 1, 0}, {0.2f, 0, 0}, {-0.7f, 0, 1}, {-0.3f, 0, 1}, {0, 0, 0}};
    for (const Step_& s : steps) {
        SCOPED_TRACE(s.turn);
        mover->inputTurn = s.turn;
        Step(60);
        EXPECT_NEAR(Weight("bankright"), s.right, 1e-3f);
        EXPECT_NEAR(Weight("bankleft"), s.left, 1e-3f);
    }
    // MakeAnimated assigns no layers, so the bank's layer 1 has to come from the component.
    EXPECT_EQ(animation->GetState("bankleft")->layer, 1);
    EXPECT_EQ(animation->GetState("normalmode")->layer, 0);
}

TEST_F(EnemyAnimationsTest, TheCrawlersTazerShowsOnlyWhileItStrikes) {
    auto* tazer = Engine::SceneObject::Create("Tazer")->AddComponent<Engine::MeshRenderer>();
    MakeAnimated<CrawlerAnimation>({"attack", "normalmode"}, [this, tazer](CrawlerAnimation* c) {
        c->_animation = animation;
        c->_tazerEffect = tazer;
    });
    // The first frame has already run inside MakeAnimated with the renderer assigned, so the
    // effect must be hidden before any strike.
    EXPECT_FALSE(tazer->enabled());
    brain->stateMachine.state(State::MeleeAttacking);
    Step(30);
    EXPECT_TRUE(tazer->enabled());
    EXPECT_NEAR(Weight("attack"), 1.0f, 1e-3f);
    brain->stateMachine.state(State::Active);
    Step(30);
    EXPECT_FALSE(tazer->enabled());
    EXPECT_NEAR(Weight("attack"), 0.0f, 1e-3f);
}

class HoverAnimationTest : public EnemyAnimationsTest {
protected:
    void SetUp() override {
        EnemyAnimationsTest::SetUp();
        // The model is attached after this call, so the component has already run one frame
        // without it.
        hover = MakeAnimated<HoverAnimation>({});
        model = Engine::SceneObject::Create("Model")->transform();
        model->SetParent(hover->transform(), false);
        hover->_modelTransform = model;
    }
    HoverAnimation* hover = nullptr;
    Engine::Transform* model = nullptr;
};

TEST_F(HoverAnimationTest, TheVelocityTiltNeverPassesItsLimit) {
    for (float speed : {1.0f, 20.0f, 500.0f}) {
        SCOPED_TRACE(speed);
        mover->velocity = Vector3(speed, 0, speed);
        mover->enabled(false);  // the test holds the velocity
        Step(120);
        const Vector3 tilt = Engine::EulerAngles(model->localRotation());
        // DeltaAngle folds an angle into the range around zero, so a tilt read as 355 degrees
        // counts as -5 and both directions are held to the same limit.
        for (float axis : {tilt.x, tilt.z}) EXPECT_LE(std::fabs(Engine::DeltaAngle(0, axis)), 5.0f + 1e-2f);
    }
    // A steady fast flight tilts the model fully into the limit about x.
    EXPECT_NEAR(std::fabs(Engine::DeltaAngle(0, Engine::EulerAngles(model->localRotation()).x)), 5.0f, 0.1f);
}

TEST_F(HoverAnimationTest, TheFlyerSinksWhileItMovesWithinItsLimit) {
    hover->_movementDrop = 0.5f;
    hover->_maxMovementDrop = 1;
    mover->inputMovement = Vector3(0, 0, 1);
    Step(2);
    // The offset follows without easing: a drop of 0.5 lies under the cap of 1 and gives -0.5, a
    // drop of 3 is cut to -1, and without input one frame brings it back to 0.
    EXPECT_FLOAT_EQ(mover->yOffset, -0.5f);
    hover->_movementDrop = 3;
    Step(1);
    EXPECT_FLOAT_EQ(mover->yOffset, -1.0f);
    mover->inputMovement = Vector3(0, 0, 0);
    Step(1);
    EXPECT_FLOAT_EQ(mover->yOffset, 0.0f);
}

TEST_F(HoverAnimationTest, AnUnseenFlyerLevelsOnceAndStopsTilting) {
    // A camera 5 m back sees the check at the origin; the check moved behind the camera is out of its sight.
    Engine::SceneObject::Create("Camera")->AddComponent<Engine::Camera>()->transform()->position({0, 0, -5});
    auto* check = Engine::SceneObject::Create("Check")->AddComponent<Engine::MeshRenderer>();
    hover->_visibilityCheck = check;
    // With the mover off the velocity stays at 5 for the whole test, so the tilt starts, stops and
    // starts again through visibility alone.
    mover->enabled(false);
    mover->velocity = Vector3(0, 0, 5);
    Step(30);
    // The model must be tilted first, or the check that it levels out would prove nothing.
    ASSERT_GT(Engine::Angle(model->localRotation(), Engine::QuaternionIdentity), 1.0f);
    check->transform()->position({0, 0, -10});
    Step(2);  // the next render finds it unseen; the frame after reads it
    EXPECT_FALSE(hover->wasVisible());
    EXPECT_NEAR(Engine::Angle(model->localRotation(), Engine::QuaternionIdentity), 0.0f, 1e-3f);
    // Nothing tilts it while unseen, not even a set rotation is touched.
    model->localRotation(Engine::Euler(0, 30, 0));
    Step(30);
    EXPECT_NEAR(Engine::Angle(model->localRotation(), Engine::Euler(0, 30, 0)), 0.0f, 1e-3f);
    check->transform()->position({0, 0, 0});
    Step(30);
    EXPECT_TRUE(hover->wasVisible());
    EXPECT_GT(Engine::Angle(model->localRotation(), Engine::Euler(0, 30, 0)), 1.0f);
}

class TankAnimationTest : public EnemyAnimationsTest {
protected:
    void SetUp() override {
        EnemyAnimationsTest::SetUp();
        tank = MakeAnimated<TankAnimation>({});
        joint = Engine::SceneObject::Create("Joint")->transform();
        joint->SetParent(tank->transform(), false);
        tank->_tiltJoint = joint;
    }
    // The angle from rest carries no sign, so it cannot tell left from right; the aiming test
    // checks the side separately.
    float JointAngle() const { return Engine::Angle(joint->localRotation(), Engine::QuaternionIdentity); }
    TankAnimation* tank = nullptr;
    Engine::Transform* joint = nullptr;
};

TEST_F(TankAnimationTest, AnAimingTankTurnsItsJointAtItsRateUpToItsLimit) {
    brain->stateMachine.state(State::Aiming);
    TargetAt(10, 90);
    Step(60);
    // One second at 20 degrees a second; the tolerance of 0.5 covers one frame's turn of about
    // 0.33.
    EXPECT_NEAR(JointAngle(), 20.0f, 0.5f);
    Step(60 * 5);
    // Six seconds at that rate would make 120 degrees and the target stands at 90, but the joint
    // stops at its limit of 60.
    EXPECT_NEAR(JointAngle(), 60.0f, 0.1f);
    // Toward the target's side.
    EXPECT_GT((joint->localRotation() * Vector3(0, 0, 1)).x, 0.5f);
}

TEST_F(TankAnimationTest, ATankOutsideActiveAndAimingReturnsItsJointToRest) {
    brain->stateMachine.state(State::Aiming);
    TargetAt(10, 90);
    Step(60 * 4);
    ASSERT_NEAR(JointAngle(), 60.0f, 0.1f);
    // The target stays at 90 degrees, so the change of state alone sends the joint back. It
    // returns at the same rate: 60 - 20 = 40 after one second, and three more seconds cover the
    // rest.
    brain->stateMachine.state(State::Attacking);
    Step(60);
    EXPECT_NEAR(JointAngle(), 40.0f, 0.5f);
    Step(60 * 3);
    EXPECT_NEAR(JointAngle(), 0.0f, 0.1f);
}

TEST_F(TankAnimationTest, AHitLeansTheJointNoFurtherThanItsLimit) {
    auto hit = std::make_shared<DamageInfo>();
    hit->attackVector = Vector3(0, 0, 100);
    tank->OnDamageInflicted(hit);
    EXPECT_LE(Engine::Angle(tank->tiltRotation(), Engine::QuaternionIdentity), 15.0f + 1e-3f);
    // The lower bound rules out passing the limit check with no lean at all.
    EXPECT_GT(Engine::Angle(tank->tiltRotation(), Engine::QuaternionIdentity), 1.0f);
}

TEST_F(TankAnimationTest, TheTracksScrollWithForwardInput) {
    auto* tracks = Engine::SceneObject::Create("Tracks")->AddComponent<Engine::MeshRenderer>();
    // The test owns the material and the renderer gets a raw pointer, so it has to live until the
    // last check.
    auto material = std::make_unique<Engine::Material>("Track");
    tracks->sharedMaterial(material.get());
    tank->_tankTrackRenderer = tracks;
    tank->_trackMovementScale = 2;
    mover->enabled(false);
    mover->inputMovement = Vector3(0, 0, 0.5f);
    Step(60);
    // Input 0.5 times scale 2 over one second gives 1.0. The mover is off, so the scroll comes
    // from the input and not from real movement.
    EXPECT_NEAR(tank->trackPosition(), 1.0f, 0.02f);
    EXPECT_NEAR(tracks->material()->mainTextureOffset().y, tank->trackPosition(), 1e-5f);
}

}  // namespace
