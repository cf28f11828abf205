// The enemy state machine, frame by frame against scripted players: waking, deploying, injury, losing the target,
// switching off far from the players, aiming and attacking, and the restart.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "player/DamageInfo.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;
using NavigationTesting::GridSpec;
using State = EnemyAI::State;

namespace {

// Counts the wake messages the enemy's object receives.
class WakeCounter : public Engine::Behaviour {
public:
    int wakes = 0;
    void OnActorWake() { ++wakes; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<WakeCounter, Engine::Behaviour>("WakeCounter")
                                     .Message("OnActorWake", &WakeCounter::OnActorWake);
        return info;
    }
};

class EnemyAITest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        Engine::RegisterType<WakeCounter>();
        Load(GridSpec::Open(8, 8));
    }

    EnemyAI* Brain(const Vector3& position = Vector3(0.01f, 0, 0), bool rigidbody = true) {
        EnemyAI* brain = AddEnemy<EnemyAI>(position, rigidbody);
        counter = brain->sceneObject()->AddComponent<WakeCounter>();
        return brain;
    }

    // Steps until the brain is in the state, at most the frames; the frames taken, or -1.
    int StepUntil(EnemyAI* brain, State state, int maxFrames) {
        for (int i = 1; i <= maxFrames; ++i) {
            Step(1);
            if (brain->stateMachine.state() == state) return i;
        }
        return -1;
    }

    static void Hit(EnemyAI* brain) {
        brain->OnDamageInflicted(std::make_shared<DamageInfo>());
    }

    WakeCounter* counter = nullptr;
};

TEST_F(EnemyAITest, AnIdleEnemyWakesOnSightAndTellsItsObjectOnTheNextFrame) {
    EnemyAI* brain = Brain();
    brain->sceneObject()->layer(0);  // whatever layer the scene gave it
    Step(30);
    EXPECT_EQ(brain->stateMachine.state(), State::Idle);
    EXPECT_FALSE(brain->GetComponent<EnemyMovement>()->enabled());

    Actor* player = AddPlayer(Vector3(9, 0, 0));
    const int frames = StepUntil(brain, State::Active, 20);
    ASSERT_GT(frames, 0);
    EXPECT_GE(frames, 6);  // a 0.1 to 0.2 s wait follows the sighting
    EXPECT_EQ(brain->currentTarget.get(), player);
    EXPECT_TRUE(brain->GetComponent<EnemyMovement>()->enabled());
    // A placed enemy that never deployed goes onto the enemies' layer, where the weapons' rays find it.
    EXPECT_EQ(brain->sceneObject()->layer(), LayerPresets::EnemyUndeployedLayer);
    EXPECT_EQ(brain->sceneObject()->layer(), LayerPresets::Monster());
    EXPECT_EQ(counter->wakes, 0);
    Step(1);
    EXPECT_EQ(counter->wakes, 1);
    Step(10);
    EXPECT_EQ(counter->wakes, 1);
}

TEST_F(EnemyAITest, ASpawnedEnemyDeploysOnItsOwnLayerForOneSecondThenHunts) {
    Actor* player = AddPlayer(Vector3(9, 0, 9));
    EnemyAI* brain = Brain(Vector3(3, 0, 3));
    brain->sceneObject()->layer(LayerPresets::Monster());
    brain->Activate(player, AINodeMap::instance()->GetNode(9));
    EXPECT_EQ(brain->stateMachine.state(), State::Deploying);
    EXPECT_EQ(brain->sceneObject()->layer(), LayerPresets::EnemyDeployingLayer);
    EXPECT_EQ(AINodeMap::instance()->GetNode(9)->numOccupants, 1);

    brain->Activate(nullptr, nullptr);  // not Idle any more: nothing changes
    EXPECT_EQ(brain->currentTarget.get(), player);

    const int frames = StepUntil(brain, State::Active, 90);
    EXPECT_GE(frames, 58);
    EXPECT_LE(frames, 63);
    EXPECT_EQ(brain->sceneObject()->layer(), LayerPresets::Monster());
}

TEST_F(EnemyAITest, HitsKeepItInjuredAndItReturnsToItsStateAfterTheLast) {
    Actor* player = AddPlayer(Vector3(9, 0, 9));
    EnemyAI* brain = Brain(Vector3(3, 0, 3));
    brain->Activate(player, nullptr);
    Step(2);
    for (int i = 0; i < 6; ++i) {  // a hit every 3 frames (0.05 s)
        Hit(brain);
        Step(3);
        EXPECT_EQ(brain->stateMachine.state(), State::Injured);
    }
    // The deployment wait in progress finishes first (1 s after activation); the injury time then runs out.
    EXPECT_GT(StepUntil(brain, State::Deploying, 60), 0);
}

TEST_F(EnemyAITest, AnIdleEnemyHitByAnUnseenPlayerGoesBackToIdle) {
    EnemyAI* brain = Brain();
    Step(5);
    Hit(brain);
    Step(1);
    EXPECT_EQ(brain->stateMachine.state(), State::Injured);
    EXPECT_GT(StepUntil(brain, State::Active, 30), 0);  // Idle before the hit comes back as Active
    EXPECT_GT(StepUntil(brain, State::Idle, 6), 0);      // no target: idle again on the decision step
}

TEST_F(EnemyAITest, ADownedTargetSendsItBackToIdleAndAFarPlayerSwitchesItOff) {
    Actor* player = AddPlayer(Vector3(9, 0, 0));
    EnemyAI* brain = Brain();
    ASSERT_GT(StepUntil(brain, State::Active, 20), 0);
    HealthOf(player)->downedHealth = 1;  // with the whole downed period ahead
    HealthOf(player)->isDowned = true;
    EXPECT_GT(StepUntil(brain, State::Idle, 6), 0);
    EXPECT_EQ(brain->currentTarget.get(), nullptr);

    // Standing again but 60 m away (the alarm makes them a target anywhere): the enemy switches off.
    HealthOf(player)->isDowned = false;
    alarm = true;
    player->transform()->position(Vector3(60, 0, 0));
    EXPECT_GT(StepUntil(brain, State::Deactivated, 30), 0);
    EXPECT_FALSE(brain->GetComponent<EnemyMovement>()->enabled());
    player->transform()->position(Vector3(39, 0, 0));
    const int frames = StepUntil(brain, State::Active, 20);
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 16);  // within 0.2 s and a pass
}

TEST_F(EnemyAITest, WithAClearShotItAimsThenAttacksAndReturnsToTheHunt) {
    Actor* player = AddPlayer(Vector3(0, 0, 9));  // straight ahead
    EnemyAI* brain = Brain();
    brain->GetComponent<EnemyMovement>()->_moveSpeed = 0;  // stays put
    ASSERT_GT(StepUntil(brain, State::Active, 20), 0);
    // The attack check fills in 2 s of game time, then the aim of 0.1 s while facing.
    const int toAim = StepUntil(brain, State::Aiming, 200);
    ASSERT_GT(toAim, 0);
    EXPECT_GE(toAim, 110);
    const int toAttack = StepUntil(brain, State::Attacking, 150);
    ASSERT_GT(toAttack, 0);
    EXPECT_GE(toAttack, 6);
    EXPECT_GT(StepUntil(brain, State::Active, 40), 25);  // the attack lasts 0.5 s
    (void)player;
}

TEST_F(EnemyAITest, WithoutARigidBodyTheIdlePassDoesNotFail) {
    EnemyAI* brain = Brain(Vector3(0.01f, 0, 0), false);
    AddPlayer(Vector3(9, 0, 0));
    EXPECT_GT(StepUntil(brain, State::Active, 20), 0);
}

TEST_F(EnemyAITest, ARestartReturnsItToIdleAndTheNextWakeIsAnnouncedAgain) {
    AddPlayer(Vector3(9, 0, 0));
    EnemyAI* brain = Brain();
    ASSERT_GT(StepUntil(brain, State::Active, 20), 0);
    Step(2);
    ASSERT_EQ(counter->wakes, 1);
    auto node = brain->currentNode();
    brain->sceneObject()->SendMessage("OnRestartLevel", {}, Engine::SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(brain->stateMachine.state(), State::Idle);
    EXPECT_EQ(brain->currentTarget.get(), nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->numOccupants, 0);
    EXPECT_GT(StepUntil(brain, State::Active, 30), 0);
    Step(1);
    EXPECT_EQ(counter->wakes, 2);
}

}  // namespace
