// The level "E1M2" as its file holds it: its baked navigation grid loads with it and leads from the entrance to
// the exit once the locked door opens.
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

class E1M2GridTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Engine::SceneManager::LoadScene("E1M2");
        Step(2);  // the doors start in the first frame after the level loads
    }
};

TEST_F(E1M2GridTest, TheBakedGridLeadsFromTheEntranceToTheExitThroughTheLockedDoor) {
    const AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->origin(), Engine::Vector3(-4, 0, 0));
    // The secret wall is no wall to the bake: its cell holds a node, and so does the marker behind it. Outside the
    // walls there is none.
    EXPECT_NE(map->GetNode(Engine::Vector3{4, 0, 8}), nullptr);
    EXPECT_NE(map->GetNode(-2), nullptr);
    EXPECT_EQ(map->GetNode(Engine::Vector3{2, 0, 40}), nullptr);

    const auto start = map->GetClosestNode({0, 0, 0});
    const auto end = map->GetClosestNode({0, 0, 30});
    ASSERT_TRUE(start && end);
    EXPECT_NE(start, end);
    EXPECT_FALSE(start->neighbours.empty());

    auto* door = Engine::SceneObject::Find("LockedDoor")->GetComponent<Door>();
    ASSERT_NE(door, nullptr);
    door->Open(true);
    EXPECT_TRUE(AINodePath(end, false).GetCost(start));
}

}  // namespace
