// The sample level "E1M1" as its file holds it: the navigation grid's baked nodes are read with the level.
#include <gtest/gtest.h>

#include <filesystem>

#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "game/Door.h"

namespace {

class E1M1GridTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Engine::SceneManager::LoadScene("E1M1");
        Step();
    }
};

TEST_F(E1M1GridTest, TheLevelLoadsItsBakedNodes) {
    const AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->nodes().empty());
    // The corridor from the entrance to the exit holds nodes, linked to their neighbours and seeing along it.
    const auto start = map->GetClosestNode({2, 0, 2});
    const auto end = map->GetClosestNode({2, 0, 26});
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_NE(start, end);
    EXPECT_FALSE(start->neighbours.empty());
    EXPECT_FALSE(start->visibleNodes.empty());
    // The secret wall, like a door, is no wall to the bake: the cell it stands on holds a node, and the marker
    // behind it is baked into a node linked to the hall.
    EXPECT_NE(map->GetNode(Engine::Vector3{4, 0, 8}), nullptr);
    const auto behind = map->GetNode(-2);
    ASSERT_NE(behind, nullptr);
    EXPECT_FALSE(behind->neighbours.empty());
    // Outside the walls there is none.
    EXPECT_EQ(map->GetNode(Engine::Vector3{2, 0, 40}), nullptr);
}

TEST_F(E1M1GridTest, TheGridCoversTheWholeHallFromItsOrigin) {
    const AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->origin(), Engine::Vector3(-4, 0, 0));
    // Both halves of the hall hold nodes, and each node stands on its own cell.
    for (const Engine::Vector3& at : {Engine::Vector3{-4, 0, 2}, Engine::Vector3{4, 0, 2}, Engine::Vector3{-4, 0, 30},
                                     Engine::Vector3{4, 0, 30}}) {
        const auto node = map->GetNode(at);
        ASSERT_NE(node, nullptr) << at.x << ", " << at.z;
        EXPECT_EQ(node->position, at);
    }
    // The partition beside the locked door leaves the door's own cell as the only way through.
    EXPECT_EQ(map->GetNode(Engine::Vector3{-2, 0, 14}), nullptr);
    EXPECT_EQ(map->GetNode(Engine::Vector3{2, 0, 14}), nullptr);
    EXPECT_NE(map->GetNode(Engine::Vector3{0, 0, 14}), nullptr);
}

TEST_F(E1M1GridTest, TheShutLockedDoorCutsThePathToTheExitUntilItOpens) {
    const AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    const auto start = map->GetClosestNode({-4, 0, 2});
    const auto end = map->GetClosestNode({0, 0, 30});
    ASSERT_TRUE(start && end);
    auto* door = Engine::SceneObject::Find("LockedDoor")->GetComponent<Door>();
    ASSERT_NE(door, nullptr);
    Step();  // the doors start in the first frame after the level loads
    EXPECT_TRUE(map->GetNode(Engine::Vector3{0, 0, 14})->closed) << "the locked door holds its node";
    EXPECT_FALSE(AINodePath(end, false).GetCost(start)) << "no way round the partition";

    door->Open(true);
    EXPECT_FALSE(map->GetNode(Engine::Vector3{0, 0, 14})->closed);
    EXPECT_TRUE(AINodePath(end, false).GetCost(start));
}

TEST_F(E1M1GridTest, APathWalksDownhillFromTheEntranceToTheExit) {
    const AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    const auto start = map->GetClosestNode({2, 0, 2});
    const auto end = map->GetClosestNode({2, 0, 26});
    ASSERT_TRUE(start && end);
    // Doors left out: the locked one closes its node while it stays shut.
    const AINodePath path(end, true);
    int steps = 0;
    auto node = start;
    while (node && node != end && steps < 100) {
        node = path.GetNextNode(node);
        ++steps;
    }
    EXPECT_EQ(node, end);
    EXPECT_GE(steps, 12);  // 24 m of cells 2 m apart, a step moving one cell at the most
}

}  // namespace
