// The walker: the kick's reach and cone (and never at a fallen target), the walk that moves only while a toe is
// lifted, the kick's timing and return to the burst, wake and death messages with the mini-boss, the restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnemyFixture.h"
#include "enemies/Walker.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "framework/ObjectTracker.h"
#include "game/LevelManager.h"
#include "player/Weapon.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;
using NavigationTesting::GridSpec;
using WS = Walker::State;

namespace {

// Makes CheckForMelee callable from the tests, so the kick decision can be asked for directly
// without driving the walker into a particular state first.
class TestWalker : public Walker {
public:
    using Walker::CheckForMelee;
    static const Engine::TypeInfo& Type() {
        // The function-local static defines the type once, on the first call, and keeps it alive
        // for the reference that is returned.
        static const auto info = Engine::TypeInfo::Define<TestWalker, Walker>("TestWalker");
        return info;
    }
};

// Records the walker's scene-wide messages in the order they arrive.
class WalkerMessages : public Engine::Behaviour {
public:
    // Repeats are kept as well as order, so a message sent twice shows up as an extra entry.
    std::vector<std::string> heard;
    void OnWalkerWake() { heard.push_back("wake"); }
    void OnWalkerDeath() { heard.push_back("death"); }
    static const Engine::TypeInfo& Type() {
        // Binds each message name to its handler. The tests never call the handlers themselves, so
        // an entry in the list means the message was really delivered.
        static const auto info = Engine::TypeInfo::Define<WalkerMessages, Engine::Behaviour>("WalkerMessages")
                                     .Message("OnWalkerWake", &WalkerMessages::OnWalkerWake)
                                     .Message("OnWalkerDeath", &WalkerMessages::OnWalkerDeath);
        return info;
    }
};

class WalkerTest : public EnemyTest {
protected:
    // Both test components are registered before a test body runs, and so before any object adds
    // them.
    void SetUp() override {
        EnemyTest::SetUp();
        Engine::RegisterType<TestWalker>();
        Engine::RegisterType<WalkerMessages>();
        Load(GridSpec::Open(6, 6));
    }

    // A walker at (3, 0, 3) facing +z with two toes and a kick weapon, configured before it wakes.
    TestWalker* MakeWalker(Vector3 at = Vector3(3, 0, 3)) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Walker");
        // Held inactive while components are added and fields filled in. The walker therefore
        // finds its toes and kick weapon already in place when SetActive(true) wakes it.
        object->SetActive(false);
        object->layer(LayerPresets::Monster());
        object->transform()->position(at);
        object->AddComponent<ActorHealth>();
        Enemy* enemy = object->AddComponent<Enemy>();
        // Keeps the object after death, so a test can still read its state, switch it on again and
        // restart it.
        enemy->_destroyObjectOnDeath = false;
        object->AddComponent<EnemyMovement>();
        TestWalker* walker = object->AddComponent<TestWalker>();
        // The order fixes the toe indices: toe 0 stands at x = -1 and toe 1 at x = 1, both at
        // height 0, which counts as on the ground.
        for (float side : {-1.0f, 1.0f}) {
            Engine::SceneObject* toe = Engine::SceneObject::Create("Toe");
            toe->transform()->SetParent(object->transform(), false);
            toe->transform()->localPosition(Vector3(side, 0, 0));
            walker->_toeJoints.push_back(toe->transform());
        }
        Engine::SceneObject* leg = Engine::SceneObject::Create("Kick");
        leg->transform()->SetParent(object->transform(), false);
        kick = leg->AddComponent<Weapon>();
        kick->_type = Weapon::WeaponType::Melee;
        walker->_meleeWeapon = kick;
        object->SetActive(true);
        return walker;
    }

    Engine::Transform* Toe(Walker* walker, int i) { return walker->_toeJoints[static_cast<std::size_t>(i)].get(); }

    // The kick weapon of the walker made last, null until MakeWalker has run.
    Weapon* kick = nullptr;
};

TEST_F(WalkerTest, OnlyAStandingTargetCloseInFrontIsKicked) {
    struct Case {
        float distance, degrees, height;
        bool kicked;
    };
    // The limits are exclusive: 5.9 m and 19 degrees to either side are kicked, 6 m or 20 degrees
    // are not. Height counts for neither. The target 5.9 m out and 8 m up is about 9.9 m away in a
    // straight line, and the one 2 m out and 3 m down lies some 56 degrees below, yet both are
    // kicked.
    const Case cases[] = {{5.9f, 19, 0, true},  {6, 0, 0, false},     {3, 20, 0, false},
                          {5.9f, -19, 0, true}, {5.9f, 19, 8, true},  {2, 0, -3, true}};
    TestWalker* walker = MakeWalker();
    Step(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m, " << c.degrees << " degrees, " << c.height << " up");
        // Turns a forward offset about the vertical axis, then adds the height, so distance and
        // degrees are measured on the floor from the walker's +z facing.
        Actor* target = AddPlayer(walker->transform()->position() + Engine::AngleAxis(c.degrees, Vector3(0, 1, 0)) * Vector3(0, 0, c.distance) +
                                  Vector3(0, c.height, 0));
        walker->currentTarget = target;
        EXPECT_EQ(walker->CheckForMelee(), c.kicked);
    }
    // A dead target in reach is not kicked, so the walker cannot loop between the kick and the burst on a body.
    Actor* body = AddPlayer(Vector3(3, 0, 5));
    // The body lies 2 m straight ahead, well inside reach and cone, so only its death can refuse
    // the kick.
    HealthOf(body)->isDead = true;
    walker->currentTarget = body;
    EXPECT_FALSE(walker->CheckForMelee());
    // Players from the cases above still stand in reach, so this shows that the check looks at
    // currentTarget alone and takes null as no kick.
    walker->currentTarget = nullptr;
    EXPECT_FALSE(walker->CheckForMelee());
}

TEST_F(WalkerTest, TheBodyMovesOnlyWhileAToeIsLifted) {
    AddPlayer(Vector3(12, 0, 12));
    TestWalker* walker = MakeWalker();
    walker->_minWalkTime = 1000;  // keep it walking
    // The lambda lets the loop stop at the first walking frame, and fails the test if none comes
    // within 120 frames, or two seconds.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 120; ++i) {
            Step(1);
            if (walker->state() == WS::Walking) return true;
        }
        return false;
    }());
    auto* mover = walker->GetComponent<EnemyMovement>();
    EXPECT_TRUE(mover->enabled());
    Step(5);
    EXPECT_EQ(mover->inputMovement, Vector3(0, 0, 0));
    EXPECT_EQ(mover->inputTurn, 0);
    // Raises one toe to 0.5 while the other stays at 0, so a single lifted toe must be enough to
    // let the body move.
    Toe(walker, 0)->localPosition(Vector3(-1, 0.5f, 0));
    Step(3);
    EXPECT_FALSE(walker->toeJointsOnGround()[0]);
    EXPECT_TRUE(walker->toeJointsOnGround()[1]);
    // Either one will do: the player stands 45 degrees off the walker's facing, so it may turn
    // before it steps forward.
    EXPECT_TRUE(Engine::Magnitude(mover->inputMovement) > 0 || mover->inputTurn != 0);
    // A toe at 0.1 already counts as grounded, so the limit lies somewhere from 0.1 up to 0.5.
    Toe(walker, 0)->localPosition(Vector3(-1, 0.1f, 0));
    Step(3);
    EXPECT_TRUE(walker->toeJointsOnGround()[0]);
    EXPECT_EQ(mover->inputMovement, Vector3(0, 0, 0));
    EXPECT_EQ(mover->inputTurn, 0);
}

TEST_F(WalkerTest, TheKickPullsItsTriggerFromAFractionInAndReturnsToTheBurst) {
    // The player is 4.5 m straight ahead, inside the 6 m kick reach.
    AddPlayer(Vector3(3, 0, 7.5f));
    TestWalker* walker = MakeWalker();
    float meleeStart = -1;
    for (int frame = 0; frame < 120 && meleeStart < 0; ++frame) {
        Step(1);
        if (walker->state() == WS::Melee) meleeStart = frame / 60.0f;
    }
    ASSERT_GE(meleeStart, 0);
    Step(6);  // 0.1 s
    EXPECT_FALSE(kick->isTriggerPulled);
    Step(6);  // 0.2 s
    EXPECT_TRUE(kick->isTriggerPulled);
    // The kick ends after its second into Attacking (not Cooldown), which kicks again at a target still in reach.
    std::vector<WS> after;
    // Twelve frames of the kick have passed, so these sixty run to about 1.2 s after its start:
    // enough for its end, the burst and the next kick. A state is noted only when it changes.
    for (int frame = 0; frame < 60; ++frame) {
        Step(1);
        if (after.empty() || after.back() != walker->state()) after.push_back(walker->state());
        if (walker->state() == WS::Attacking) {
            EXPECT_FALSE(kick->isTriggerPulled);
        }
    }
    EXPECT_EQ(after, (std::vector<WS>{WS::Melee, WS::Attacking, WS::Melee}));
}

TEST_F(WalkerTest, KillingAnIdleWalkerWakesItBeforeItDiesAndTheMiniBossAnswersBoth) {
    auto* messages = Engine::SceneObject::Create("Listener")->AddComponent<WalkerMessages>();
    Engine::SceneObject* level = Engine::SceneObject::Create("Level");
    auto* manager = level->AddComponent<LevelManager>();
    level->AddComponent<WalkerMiniBoss>();
    TestWalker* walker = MakeWalker();
    Step(2);
    ASSERT_EQ(walker->state(), WS::Idle);
    // With no player in the scene the walker is still idle here, so its wake message can only come
    // from the death itself.
    walker->OnDeath();
    EXPECT_EQ(walker->state(), WS::Dead);
    EXPECT_EQ(messages->heard, (std::vector<std::string>{"wake", "death"}));
    EXPECT_TRUE(manager->isAlarmTriggered);
    // A second death message changes nothing.
    walker->OnDeath();
    EXPECT_EQ(messages->heard.size(), 2u);
}

TEST_F(WalkerTest, ADeadWalkerLeavesAndARestartBringsItBackIdleAndStill) {
    Engine::SceneObject::Create("Tracker")->AddComponent<ObjectTracker>();
    TestWalker* walker = MakeWalker();
    Step(2);
    walker->OnDeath();
    Step(20);  // the idle poll's wait ends first
    // The object is switched off rather than destroyed, which is what lets the next lines bring it
    // back.
    EXPECT_FALSE(walker->sceneObject()->activeSelf());
    walker->sceneObject()->SetActive(true);
    walker->OnRestartLevel();
    EXPECT_EQ(walker->state(), WS::Idle);
    Step(2);
    EXPECT_EQ(walker->state(), WS::Idle);
    EXPECT_FALSE(walker->GetComponent<EnemyMovement>()->enabled());
}

}  // namespace

namespace {

TEST_F(WalkerTest, AfterItsWalkTheWalkerFacesItsTargetAndFiresFromAFractionIntoTheBurst) {
    // At 12 m the player is out of kick reach, so the walk leads to the burst and not to a kick.
    AddPlayer(Vector3(3, 0, 15));
    TestWalker* walker = MakeWalker();
    Engine::SceneObject* gunObject = Engine::SceneObject::Create("Gun");
    gunObject->transform()->SetParent(walker->transform(), false);
    Weapon* gun = gunObject->AddComponent<Weapon>();
    gun->_type = Weapon::WeaponType::Raycast;
    // Zero damage keeps the player's health out of the result however many shots land.
    gun->_minDamage = gun->_maxDamage = 0;
    walker->GetComponent<Enemy>()->weapon = gun;
    std::vector<WS> states;
    float attackStart = -1, firstPull = -1;
    for (int frame = 1; frame <= 60 * 4; ++frame) {
        Step(1);
        if (states.empty() || states.back() != walker->state()) states.push_back(walker->state());
        if (walker->state() == WS::Attacking && attackStart < 0) attackStart = frame / 60.0f;
        if (gun->isTriggerPulled && firstPull < 0) firstPull = frame / 60.0f;
    }
    // Stops the test here if fewer states were seen, since the checks below index the first four.
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states[0], WS::Idle);
    EXPECT_EQ(states[1], WS::Walking);
    EXPECT_EQ(states[2], WS::Turning);
    EXPECT_EQ(states[3], WS::Attacking);
    ASSERT_GT(attackStart, 1.0f);  // not before the walk's second
    // The pull is due about 24 frames into the burst, give or take two. If the gun never fires,
    // firstPull stays at -1 and the difference is negative, so the check fails.
    EXPECT_NEAR(firstPull - attackStart, 0.4f, 0.04f);
}

}  // namespace
