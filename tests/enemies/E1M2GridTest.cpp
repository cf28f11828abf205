// The level "E1M2" as its file holds it: its baked grid walks from the elevator to the end switch at the far end
// of the west corridor, while the locked door and the walls beside it shut the east wing and its exit off until
// the door opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "enemies/CustomAINode.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineTest.h"
#include "game/Door.h"
#include "game/EndSwitch.h"
#include "game/LevelExit.h"
#include "game/SecretDoor.h"

namespace {

using NodePtr = AINodeMap::NodePtr;

class E1M2GridTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Engine::SceneManager::LoadScene("E1M2");
        Step(2);  // the doors and the secret wall take their nodes in the first frame after the level loads
        map = AINodeMap::instance();
        ASSERT_NE(map, nullptr);
        start = map->GetClosestNode(Engine::SceneObject::FindWithTag("SpawnPoint")->transform()->position());
        endSwitch = map->GetClosestNode(Engine::FindObjectOfType<EndSwitch>()->transform()->position());
        exit = map->GetClosestNode(Engine::FindObjectOfType<LevelExit>()->transform()->position());
        door = Engine::SceneObject::Find("LockedDoor")->GetComponent<Door>();
        ASSERT_TRUE(start && endSwitch && exit && door);
        doorNode = map->GetClosestNode(door->transform()->position());
        ASSERT_NE(doorNode, nullptr);
    }

    // The nodes a walker steps on from one node down the path's slope to its goal; empty when it never gets there.
    static std::vector<NodePtr> Walk(const NodePtr& from, const NodePtr& goal) {
        const AINodePath path(goal, false);
        std::vector<NodePtr> steps{from};
        while (steps.back() != goal && steps.size() < 200) {
            NodePtr next = path.GetNextNode(steps.back());
            if (!next || next == steps.back()) return {};
            steps.push_back(next);
        }
        return steps.back() == goal ? steps : std::vector<NodePtr>{};
    }

    AINodeMap* map = nullptr;
    NodePtr start, endSwitch, exit, doorNode;
    Door* door = nullptr;
};

TEST_F(E1M2GridTest, TheSwitchIsReachedFromTheElevatorWhileTheLockedDoorShutsTheExitOff) {
    EXPECT_EQ(map->origin(), Engine::Vector3(-10, 0, 0));
    ASSERT_TRUE(door->isLocked);
    EXPECT_TRUE(doorNode->closed) << "the shut locked door holds its node";
    EXPECT_EQ(doorNode->position, Engine::Vector3(8, 0, 14));
    // The partition beside the locked door leaves the door's own cell as the only way into the east wing.
    EXPECT_EQ(map->GetNode(Engine::Vector3{6, 0, 14}), nullptr);
    EXPECT_EQ(map->GetNode(Engine::Vector3{10, 0, 14}), nullptr);
    // The pump block between the corridor and the wing holds no node.
    EXPECT_EQ(map->GetNode(Engine::Vector3{0, 0, 24}), nullptr);

    EXPECT_FALSE(Walk(start, endSwitch).empty()) << "the switch at the corridor's end is walkable from the start";
    EXPECT_FALSE(AINodePath(exit, false).GetCost(start)) << "no way round the locked door to the exit";
    EXPECT_FALSE(AINodePath(exit, false).GetCost(endSwitch));
}

TEST_F(E1M2GridTest, OnceTheDoorOpensTheRouteRunsFromTheSwitchThroughItToTheExit) {
    door->Open(true);
    EXPECT_FALSE(doorNode->closed);
    const std::vector<NodePtr> route = Walk(endSwitch, exit);
    ASSERT_FALSE(route.empty()) << "the exit is walkable from the switch";
    EXPECT_NE(std::find(route.begin(), route.end(), doorNode), route.end()) << "through the locked door's cell";
    EXPECT_GE(route.size(), 12u) << "back down the corridor, across the hall and up the wing";
    EXPECT_FALSE(Walk(start, exit).empty());
}

TEST_F(E1M2GridTest, TheSecretAreaIsANodeOfItsOwnClosedWhileItsWallStands) {
    const SecretDoor* wall = Engine::FindObjectOfType<SecretDoor>();
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->_customAINode, nullptr);
    const NodePtr behind = map->GetNode(wall->_customAINode->aiNodeIndex);
    ASSERT_NE(behind, nullptr);
    EXPECT_TRUE(behind->closed);
    // Linked to the west corridor in front of the wall, and to nothing else.
    ASSERT_FALSE(behind->neighbours.empty());
    for (const std::int32_t index : behind->neighbours) {
        const NodePtr node = map->GetNode(index);
        ASSERT_NE(node, nullptr);
        EXPECT_LE(node->position.x, -6.0f);
        EXPECT_NEAR(node->position.z, 24.0f, 2.0f);
    }
}

}  // namespace
