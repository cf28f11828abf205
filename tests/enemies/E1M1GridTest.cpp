// The sample level "E1M1" as its file holds it: the navigation grid's baked nodes are read with the level.
#include <gtest/gtest.h>

#include <filesystem>

#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/EngineTest.h"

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
    // The secret wall stands on the cell at (4, 8): the bake left it without a node.
    EXPECT_EQ(map->GetNode(Engine::Vector3{4, 0, 8}), nullptr);
    // Outside the walls there is none.
    EXPECT_EQ(map->GetNode(Engine::Vector3{2, 0, 40}), nullptr);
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
