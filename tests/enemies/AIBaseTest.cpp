// The brain base: the target choice among players, lines of sight, the node choice and its occupant counts, and
// the steering written into the mover.
#include <gtest/gtest.h>

#include "EnemyFixture.h"

using EnemyTesting::EnemyTest;
using EnemyTesting::TestBrain;
using NavigationTesting::GridSpec;
using Engine::Vector3;

namespace {

class AIBaseTest : public EnemyTest {
protected:
    // A 5 x 5 open grid (every node sees every other) with the enemy on node 0.
    TestBrain* OpenLevel() {
        Load(GridSpec::Open(5, 5));
        return AddEnemy<TestBrain>(Vector3(0.01f, 0, 0));  // off the origin: see the actor cache note
    }
};

TEST_F(AIBaseTest, TheNearestStandingPlayerInSightBecomesTheTarget) {
    TestBrain* brain = OpenLevel();
    Actor* far = AddPlayer(Vector3(12, 0, 12));
    Actor* near = AddPlayer(Vector3(6, 0, 0));
    Actor* downed = AddPlayer(Vector3(3, 0, 3));
    Actor* dead = AddPlayer(Vector3(0, 0, 3));
    HealthOf(downed)->isDowned = true;
    HealthOf(dead)->isDead = true;
    Step(1);
    EXPECT_TRUE(brain->FindTarget(true));
    EXPECT_EQ(brain->currentTarget.get(), near);

    // Co-op: the partner still standing is taken once the nearer one is downed.
    HealthOf(near)->isDowned = true;
    EXPECT_TRUE(brain->FindTarget(true));
    EXPECT_EQ(brain->currentTarget.get(), far);

    // Nobody left: the target is kept when asked, lost otherwise.
    HealthOf(far)->isDead = true;
    EXPECT_FALSE(brain->FindTarget(false));
    EXPECT_EQ(brain->currentTarget.get(), far);
    EXPECT_FALSE(brain->FindTarget(true));
    EXPECT_EQ(brain->currentTarget.get(), nullptr);
}

TEST_F(AIBaseTest, EqualDistancesKeepThePlayerListedFirst) {
    TestBrain* brain = OpenLevel();
    Actor* first = AddPlayer(Vector3(6, 0, 0));
    AddPlayer(Vector3(0, 0, 6));
    Step(1);
    EXPECT_TRUE(brain->FindTarget(true));
    EXPECT_EQ(brain->currentTarget.get(), first);
}

TEST_F(AIBaseTest, AWallHidesAPlayerUntilTheAlarmAndAPlayerOnTheEnemysOwnNodeIsNotSeen) {
    TestBrain* brain = OpenLevel();
    Actor* behindWall = AddPlayer(Vector3(6, 0, 0));
    Actor* farInView = AddPlayer(Vector3(0, 0, 12));
    Box("wall", Vector3(3, 1, 0), Vector3(0.5f, 4, 2));
    Step(1);
    EXPECT_TRUE(brain->FindTarget(true));
    EXPECT_EQ(brain->currentTarget.get(), farInView);
    alarm = true;
    EXPECT_TRUE(brain->FindTarget(true));
    EXPECT_EQ(brain->currentTarget.get(), behindWall);

    // Standing on the enemy's node: a node never sees itself, so before the alarm nobody is found.
    alarm = false;
    behindWall->transform()->position(Vector3(0.5f, 0, 0.5f));
    HealthOf(farInView)->isDead = true;
    EXPECT_FALSE(brain->FindTarget(true));
    brain->currentTarget = behindWall;
    EXPECT_FALSE(brain->HasCoarseLineOfSight());
}

TEST_F(AIBaseTest, FineLineOfSightNeedsTheTargetsOwnColliderFirstOnTheRay) {
    TestBrain* brain = OpenLevel();
    Actor* player = AddPlayer(Vector3(9, 0, 0));
    Step(1);
    EXPECT_FALSE(brain->HasFineLineOfSight());  // no target
    brain->currentTarget = player;
    EXPECT_TRUE(brain->HasFineLineOfSight());
    Box("crate", Vector3(4.5f, 1, 0), Vector3(1, 3, 1), LayerPresets::Prop());
    EXPECT_FALSE(brain->HasFineLineOfSight());
}

// The enemy's own parts on the ray never hide its target; another enemy's body does.
TEST_F(AIBaseTest, FineLineOfSightLooksPastTheEnemysOwnPartsButNotAnotherEnemy) {
    TestBrain* brain = OpenLevel();
    Actor* player = AddPlayer(Vector3(9, 0, 0));
    brain->currentTarget = player;
    Engine::BoxCollider* part = Box("shoulder", Vector3(1.5f, 1, 0), Vector3(1, 2, 1), LayerPresets::Monster());
    part->transform()->SetParent(brain->transform(), true);
    Step(1);
    EXPECT_TRUE(brain->HasFineLineOfSight()) << "its own shoulder is no wall";
    Box("other enemy", Vector3(4.5f, 1, 0), Vector3(1, 2, 1), LayerPresets::Monster());
    EXPECT_FALSE(brain->HasFineLineOfSight());
}

TEST_F(AIBaseTest, OccupantCountsFollowTheCurrentNodeAndNeverGoBelowZero) {
    AINodeMap* map = Load(GridSpec::Open(3, 3));
    TestBrain* a = AddEnemy<TestBrain>(Vector3(0, 0, 0));
    TestBrain* b = AddEnemy<TestBrain>(Vector3(0, 0, 0));
    auto node = map->GetNode(4);
    a->currentNode(node);
    b->currentNode(node);
    EXPECT_EQ(node->numOccupants, 2);
    b->currentNode(map->GetNode(5));
    EXPECT_EQ(node->numOccupants, 1);
    EXPECT_EQ(map->GetNode(5)->numOccupants, 1);

    // The restart sets every count to 0 first; the brains then release their nodes.
    map->ResetOccupants();
    a->OnRestartLevel();
    b->OnRestartLevel();
    EXPECT_EQ(node->numOccupants, 0);
    EXPECT_EQ(map->GetNode(5)->numOccupants, 0);
    EXPECT_EQ(a->currentNode(), nullptr);

    // Destroying a brain gives its node back.
    a->currentNode(node);
    Engine::Object::Destroy(a->sceneObject());
    Step(1);
    EXPECT_EQ(node->numOccupants, 0);
}

TEST_F(AIBaseTest, PickNewNodeReleasesTheNodeWithoutATargetACandidateOrATargetNode) {
    GridSpec spec = GridSpec::Open(3, 3);
    AINodeMap* map = Load(spec);
    TestBrain* brain = AddEnemy<TestBrain>(Vector3(3, 0, 3));
    Actor* player = AddPlayer(Vector3(6, 0, 6));
    Step(1);
    auto middle = map->GetNode(4);

    brain->currentNode(middle);
    brain->PickNewNode();  // no target
    EXPECT_EQ(brain->currentNode(), nullptr);
    EXPECT_EQ(middle->numOccupants, 0);

    brain->currentTarget = player;
    for (int k : middle->neighbours) map->GetNode(k)->closed = true;
    brain->currentNode(middle);
    brain->PickNewNode();  // every neighbour closed
    EXPECT_EQ(brain->currentNode(), nullptr);
    EXPECT_EQ(middle->numOccupants, 0);

    for (int k : middle->neighbours) map->GetNode(k)->closed = false;
    player->transform()->position(Vector3(900, 0, 900));  // far off the grid: no closest node
    brain->currentNode(middle);
    brain->PickNewNode();
    EXPECT_EQ(brain->currentNode(), nullptr);
    EXPECT_EQ(middle->numOccupants, 0);
}

TEST_F(AIBaseTest, TheBrainNeverStepsBackToTheNodeItCameFrom) {
    // A corridor 0 - 1 - 2 where node 2 is the only way on from 1 besides the way back.
    AINodeMap* map = Load(GridSpec::Open(3, 1));
    TestBrain* brain = AddEnemy<TestBrain>(Vector3(0, 0, 0));
    brain->_weights.randomness = 0;
    Actor* player = AddPlayer(Vector3(0.5f, 0, 0));  // the target sits by node 0, which would score best
    Step(1);
    brain->currentTarget = player;
    brain->currentNode(map->GetNode(0));
    brain->PickNewNode();
    EXPECT_EQ(brain->currentNode()->index, 1);
    EXPECT_EQ(brain->previousNodeIndex(), 0);
    brain->PickNewNode();  // from 1: back to 0 scores best but for the step back
    EXPECT_EQ(brain->currentNode()->index, 2);
    EXPECT_EQ(map->GetNode(1)->numOccupants, 0);
}

TEST_F(AIBaseTest, FollowingReachesANodeWithin1Point41MetresAndTurnsBeforeWalking) {
    AINodeMap* map = Load(GridSpec::Open(3, 3));
    TestBrain* brain = AddEnemy<TestBrain>(Vector3(3, 5, 4.4f));  // 1.4 m from node 4, well above it
    EnemyMovement* mover = brain->GetComponent<EnemyMovement>();
    Step(1);
    brain->currentNode(map->GetNode(4));
    brain->FollowNodes(false);  // reached: a new pick, which without a target releases the node
    EXPECT_EQ(brain->currentNode(), nullptr);
    EXPECT_EQ(mover->inputTurn, 0);

    brain->transform()->position(Vector3(3, 0, 4.5f));  // 1.5 m: not reached
    brain->currentNode(map->GetNode(4));
    brain->FollowNodes(false);
    EXPECT_EQ(brain->currentNode(), map->GetNode(4));

    // Facing +z with the node 90 degrees to the right: full turn on the spot.
    brain->transform()->position(Vector3(0, 0, 3));
    brain->FollowNodes(false);
    EXPECT_NEAR(mover->inputTurn, 9, 1e-3f);
    EXPECT_NEAR(mover->inputMovement.z, 0, 1e-5f);
    brain->MoveToPosition(Vector3(0, 0, 10));  // straight ahead
    EXPECT_NEAR(mover->inputTurn, 0, 1e-3f);
    EXPECT_NEAR(mover->inputMovement.z, 1, 1e-5f);
}

}  // namespace
