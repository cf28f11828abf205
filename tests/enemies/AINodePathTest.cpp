// Cost-to-goal fields on hand-made grids: step costs, closed nodes under both flags, the downhill step, the
// farthest visible node, and a door's node closed again after a level restart.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "NavigationFixture.h"
#include "enemies/AINodePath.h"

using Engine::Vector3;
using NavigationTesting::GridSpec;
using NavigationTesting::NavigationTest;
using NavigationTesting::NodeBlocker;

namespace {

class AINodePathTest : public NavigationTest {
protected:
    static std::optional<std::int32_t> CostAt(const AINodePath& path, const AINodeMap& map, int index) {
        return path.GetCost(map.GetNode(index));
    }
    // Two grid nodes 3 m apart, each reaching the other only through a hand-placed node at the position.
    static AINodeMap* TwoNodesAndAMarker(const Vector3& marker) {
        GridSpec spec;
        spec.width = 2;
        spec.length = 1;
        spec.Add(0, 0).neighbours = {-2};
        spec.Add(1, 0).neighbours = {-2};
        spec.AddHandPlaced(-2, marker).neighbours = {0, 1};
        return Load(spec);
    }
};

// The open 3 x 3 grid, indices by cell:  6 7 8 / 3 4 5 / 0 1 2 (z up).
TEST_F(AINodePathTest, CostsAddStraightAndDiagonalStepsInTenthsOfAMetre) {
    AINodeMap* map = Load(GridSpec::Open(3, 3));
    const AINodePath path(map->GetNode(0), false);
    const int expected[9] = {0, 30, 60, 30, 42, 72, 60, 72, 84};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(CostAt(path, *map, i), expected[i]) << i;
    EXPECT_EQ(path.size(), 9u);
}

TEST_F(AINodePathTest, ClosedNodesAreGoneAroundUnlessTheFieldMayCrossThem) {
    GridSpec spec = GridSpec::Open(3, 3);
    spec.Find(1)->closed = true;
    spec.Find(4)->closed = true;
    AINodeMap* map = Load(spec);

    const AINodePath around(map->GetNode(0), false);
    EXPECT_EQ(CostAt(around, *map, 1), std::nullopt);
    EXPECT_EQ(CostAt(around, *map, 4), std::nullopt);
    // 0 -> 3 (30) -> 7 (+42) -> 5 (+42) -> 2 (+30), and 7 -> 8 (+30).
    EXPECT_EQ(CostAt(around, *map, 7), 72);
    EXPECT_EQ(CostAt(around, *map, 8), 102);
    EXPECT_EQ(CostAt(around, *map, 5), 114);
    EXPECT_EQ(CostAt(around, *map, 2), 144);

    const AINodePath across(map->GetNode(0), true);
    EXPECT_EQ(CostAt(across, *map, 1), 30);
    EXPECT_EQ(CostAt(across, *map, 4), 42);
    EXPECT_EQ(CostAt(across, *map, 2), 60);
}

TEST_F(AINodePathTest, AClosedEndNodeIsNeverExpanded) {
    GridSpec spec = GridSpec::Open(3, 3);
    spec.Find(4)->closed = true;
    AINodeMap* map = Load(spec);
    const AINodePath path(map->GetNode(4), false);
    EXPECT_EQ(path.size(), 1u);
    EXPECT_EQ(CostAt(path, *map, 4), 0);
    EXPECT_EQ(path.GetNextNode(map->GetNode(0)), nullptr);
    EXPECT_EQ(path.GetBestVisibleTargetNode(map->GetNode(0)), nullptr);
}

TEST_F(AINodePathTest, StepsToAndFromHandPlacedNodesCostTheirOwnRoundedDistance) {
    AINodeMap* map = TwoNodesAndAMarker({2.25f, 0, 0});
    const AINodePath path(map->GetNode(0), false);
    // 2.25 m = 22.5 tenths, to the even 22; then 0.75 m = 7.5, to the even 8.
    EXPECT_EQ(CostAt(path, *map, -2), 22);
    EXPECT_EQ(CostAt(path, *map, 1), 30);
}

TEST_F(AINodePathTest, AStepTooLongToCountCostsTheMostAStepCan) {
    AINodeMap* map = TwoNodesAndAMarker({1e30f, 0, 0});
    const AINodePath path(map->GetNode(0), false);
    EXPECT_EQ(CostAt(path, *map, -2), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(CostAt(path, *map, 1), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(path.GetNextNode(map->GetNode(1)), nullptr);  // 1 does not see the marker's node
}

TEST_F(AINodePathTest, TheNextNodeIsTheLowestOpenVisibleNeighbourBelow) {
    GridSpec spec = GridSpec::Open(3, 3);
    AINodeMap* map = Load(spec);
    const AINodePath path(map->GetNode(0), false);
    EXPECT_EQ(path.GetNextNode(map->GetNode(0)), nullptr);
    EXPECT_EQ(path.GetNextNode(nullptr), nullptr);
    // 8's neighbours in order are 4 (42), 7 (72), 5 (72).
    ASSERT_EQ(map->GetNode(8)->neighbours, (std::vector<std::int32_t>{4, 7, 5}));
    EXPECT_EQ(path.GetNextNode(map->GetNode(8))->index, 4);

    // Closed after the field was built: 4 keeps its cost, but no step lands on it; of 7 and 5, equal at 72, the
    // first listed wins.
    map->GetNode(4)->closed = true;
    EXPECT_EQ(CostAt(path, *map, 4), 42);
    EXPECT_EQ(path.GetNextNode(map->GetNode(8))->index, 7);

    // A neighbour the node does not see is passed over.
    auto& visible = map->GetNode(8)->visibleNodes;
    visible.erase(std::find(visible.begin(), visible.end(), 7));
    EXPECT_EQ(path.GetNextNode(map->GetNode(8))->index, 5);
    visible.erase(std::find(visible.begin(), visible.end(), 5));
    EXPECT_EQ(path.GetNextNode(map->GetNode(8)), nullptr);
}

TEST_F(AINodePathTest, ANeighbourOfEqualCostIsNeverAStep) {
    // A row 0 - 1 - 2 with the end in the middle; 0 and 2 are also listed as each other's neighbours.
    GridSpec spec;
    spec.width = 3;
    spec.length = 1;
    spec.Add(0, 0).neighbours = {2, 1};
    spec.Add(1, 0).neighbours = {0, 2};
    spec.Add(2, 0).neighbours = {0, 1};
    for (auto& n : spec.nodes)
        for (auto& o : spec.nodes)
            if (o.index != n.index) n.visible.push_back(o.index);
    AINodeMap* map = Load(spec);
    const AINodePath path(map->GetNode(1), false);
    EXPECT_EQ(CostAt(path, *map, 0), 30);
    EXPECT_EQ(CostAt(path, *map, 2), 30);
    EXPECT_EQ(path.GetNextNode(map->GetNode(0))->index, 1);
    map->GetNode(1)->closed = true;
    EXPECT_EQ(path.GetNextNode(map->GetNode(0)), nullptr);
}

TEST_F(AINodePathTest, TheBestVisibleTargetIsTheFarthestDownhillNodeTheStartSees) {
    // A row of five nodes toward the end node 4. Node 0 sees 1, 2 and 3; only 3 sees 4.
    GridSpec spec;
    spec.width = 5;
    spec.length = 1;
    for (int x = 0; x < 5; ++x) {
        auto& n = spec.Add(x, 0);
        if (x > 0) n.neighbours.push_back(x - 1);
        if (x < 4) n.neighbours.push_back(x + 1);
    }
    spec.Find(0)->visible = {1, 2, 3};
    spec.Find(1)->visible = {0, 2, 3, 4};
    spec.Find(2)->visible = {1, 3, 4};
    spec.Find(3)->visible = {2, 4};
    spec.Find(4)->visible = {3};
    AINodeMap* map = Load(spec);
    const AINodePath path(map->GetNode(4), false);

    EXPECT_EQ(path.GetBestVisibleTargetNode(map->GetNode(0))->index, 3);
    // From 1 the walk reaches 4, which 1 sees.
    EXPECT_EQ(path.GetBestVisibleTargetNode(map->GetNode(1))->index, 4);
    EXPECT_EQ(path.GetBestVisibleTargetNode(map->GetNode(4)), map->GetNode(4));
    EXPECT_EQ(path.GetBestVisibleTargetNode(nullptr), nullptr);

    // A closed node stops the walk before it.
    map->GetNode(2)->closed = true;
    EXPECT_EQ(path.GetBestVisibleTargetNode(map->GetNode(0))->index, 1);
    // A start that sees none of its lower neighbours answers itself.
    map->GetNode(2)->closed = false;
    map->GetNode(0)->visibleNodes.clear();
    EXPECT_EQ(path.GetBestVisibleTargetNode(map->GetNode(0)), map->GetNode(0));
}

TEST_F(AINodePathTest, ADoorsNodeOpensForTheAlarmsPathAndIsClosedAgainAfterARestart) {
    AINodeMap* map = Load(GridSpec::Open(3, 3));
    NodeBlocker* door = Door({3, 0, 3.4f});
    Step();
    const auto doorway = map->GetNode(4);
    ASSERT_TRUE(doorway->closed);
    const auto far = map->GetNode(8);

    // The level's path before the alarm goes around the locked door: 8 -> 7 -> 3 (or 6) -> 0.
    const AINodePath locked(map->GetNode(0), false);
    EXPECT_EQ(CostAt(locked, *map, 4), std::nullopt);
    EXPECT_EQ(CostAt(locked, *map, 8), 102);
    EXPECT_EQ(locked.GetNextNode(far)->index, 7);

    // The alarm opens the door and the paths are built again: straight through the doorway.
    door->Open();
    const AINodePath alarm(map->GetNode(0), false);
    EXPECT_EQ(CostAt(alarm, *map, 8), 84);
    EXPECT_EQ(alarm.GetNextNode(far), doorway);
    EXPECT_EQ(alarm.GetBestVisibleTargetNode(far)->index, 0);

    // After a restart the door is locked again: the walk refuses the doorway, and the level's new path avoids it.
    Step();
    Engine::SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_TRUE(doorway->closed);
    EXPECT_EQ(alarm.GetNextNode(far)->index, 7);
    const AINodePath restarted(map->GetNode(0), false);
    EXPECT_EQ(CostAt(restarted, *map, 4), std::nullopt);
    // The walk from 8 goes 7 (72), then 3 (30), then 0.
    std::vector<int> walk;
    for (auto n = far; n; n = restarted.GetNextNode(n)) walk.push_back(n->index);
    EXPECT_EQ(walk, (std::vector<int>{8, 7, 3, 0}));
}

TEST_F(AINodePathTest, WithoutAGridOrAnEndNodeThePathIsEmpty) {
    const AINodePath noGrid(std::make_shared<AINode>(0, Vector3(0, 0, 0)), false);
    EXPECT_EQ(noGrid.size(), 0u);
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 1);
    AINodeMap* map = Load(GridSpec::Open(2, 2));
    const AINodePath noEnd(nullptr, false);
    EXPECT_EQ(noEnd.size(), 0u);
    // A node the grid cannot hold (kept from a larger grid's bake) is no end node either.
    const AINodePath stale(std::make_shared<AINode>(99, Vector3(0, 0, 0)), false);
    EXPECT_EQ(stale.size(), 0u);
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 3);
    EXPECT_EQ(noEnd.GetNextNode(map->GetNode(3)), nullptr);
    EXPECT_EQ(noEnd.GetBestVisibleTargetNode(map->GetNode(3)), nullptr);
}

}  // namespace
