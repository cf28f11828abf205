// The grid's look-ups on hand-made grids: cells and rounding, the closest-node ring search, visibility questions,
// occupants, the singleton, and the closed flags put back on a level restart.
#include <gtest/gtest.h>

#include <optional>

#include "NavigationFixture.h"
#include "game/LevelNodeBlocks.h"

using Engine::Vector3;
using NavigationTesting::GridSpec;
using NavigationTesting::NavigationTest;
using NavigationTesting::NodeBlocker;

namespace {

class AINodeMapTest : public NavigationTest {
protected:
    // A grid holding only the nodes of the cells named.
    static AINodeMap* Sparse(const std::vector<std::pair<int, int>>& cells, int width, int length) {
        GridSpec spec;
        spec.width = width;
        spec.length = length;
        for (const auto& [x, z] : cells) spec.Add(x, z);
        return Load(spec);
    }
};

TEST_F(AINodeMapTest, APositionRoundsToItsCellWithHalvesToEven) {
    AINodeMap* map = Load(GridSpec::Open(4, 4));
    struct Case {
        Vector3 position;
        std::optional<int> index;
    };
    const Case cases[] = {
        {{4.5f, 0, 0}, 2},           // 1.5 -> 2
        {{7.5f, 0, 0}, 2},           // 2.5 -> 2
        {{1.5f, 0, 0}, 0},           // 0.5 -> 0
        {{1.51f, 0, 0}, 1},
        {{3, 25, 6}, 1 + 2 * 4},     // the height is ignored
        {{-1.5f, 0, 0}, 0},          // -0.5 -> -0: still column 0
        {{-2, 0, 10}, std::nullopt}, // column -1
        {{12, 0, 0}, std::nullopt},  // column 4 of 4
        {{0, 0, 10.6f}, std::nullopt},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, std::nullopt},
        {{1e30f, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.z);
        const auto node = map->GetNode(c.position);
        ASSERT_EQ(node != nullptr, c.index.has_value());
        if (node) {
            EXPECT_EQ(node->index, *c.index);
        }
    }
}

TEST_F(AINodeMapTest, LookUpsByIndexAndCellAnswerNoneOutsideWhatTheMapHolds) {
    GridSpec spec = GridSpec::Open(3, 2);
    spec.AddHandPlaced(-2, {1, 2, 1});
    spec.AddHandPlaced(-3, {4, 0, 1});
    AINodeMap* map = Load(spec);
    EXPECT_EQ(map->GetNode(-1), nullptr);
    EXPECT_EQ(map->GetNode(6), nullptr);
    EXPECT_EQ(map->GetNode(-4), nullptr);
    EXPECT_EQ(map->GetNode(-2)->position, Vector3(1, 2, 1));
    EXPECT_EQ(map->GetNode(-3)->position, Vector3(4, 0, 1));
    EXPECT_EQ(map->GetNode(2, 1)->index, 5);
    EXPECT_EQ(map->GetNode(3, 0), nullptr);  // would alias index 3 = cell (0, 1)
    EXPECT_EQ(map->GetNode(0, -1), nullptr);
    EXPECT_EQ(map->GetNode(-1, 1), nullptr);
    EXPECT_EQ(map->GetNode(0, 2), nullptr);
    // The same node object each time: brains and doors write through it.
    EXPECT_EQ(map->GetNode(4), map->GetNode(1, 1));
}

TEST_F(AINodeMapTest, TheClosestNodeComesFromTheFirstRingThatHoldsAny) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> cells;
        Vector3 position;
        std::optional<int> index;
        int width = 6;
        int length = 6;
    };
    const Case cases[] = {
        {"own cell", {{1, 1}, {2, 1}}, {4.4f, 0, 3}, 1 + 6},
        // The search starts from (-1, 3), outside the grid, and finds column 0 in ring 1.
        {"from outside the grid", {{0, 3}, {0, 5}}, {-2, 0, 10}, 0 + 3 * 6},
        // Rings 1 and 2 around (0, 0) are empty; ring 3's corner (12.73 m) beats ring 4's straight cell (12 m).
        {"first ring decides", {{3, 3}, {4, 0}}, {0, 0, 0}, 3 + 3 * 6},
        // Two ring-1 nodes at equal distance: (a - 1, b - 1) is checked before (a + 1, b + 1).
        {"tie goes to the first checked", {{3, 3}, {1, 1}}, {6, 0, 6}, 1 + 1 * 6},
        // (a + i, b - r) before (a - r, b + i): (2, 1) before (1, 2) for the cell (2, 2) at i = 0.
        {"row before column", {{1, 2}, {2, 1}}, {6, 0, 6}, 2 + 1 * 6},
        // (1, 2) is checked first, but (2, 1) lies nearer: 2.8 m against 3.0 m.
        {"the nearer node of a ring wins", {{1, 2}, {2, 1}}, {3.2f, 5, 3}, 2 + 1 * 6},
        {"nothing in range", {}, {3, 0, 3}, std::nullopt},
        // Grids longer than wide: the rings reach length - 1, beyond width - 1.
        {"longer than wide", {{0, 9}}, {0, 0, 0}, 0 + 9 * 2, 2, 10},
        {"one column", {{0, 5}}, {3, 0, 0}, 5, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        AINodeMap* map = Sparse(c.cells, c.width, c.length);
        const auto node = map->GetClosestNode(c.position);
        ASSERT_EQ(node != nullptr, c.index.has_value());
        if (node) {
            EXPECT_EQ(node->index, *c.index);
        }
    }
}

TEST_F(AINodeMapTest, TheClosestNodeIsNeverAHandPlacedOne) {
    GridSpec spec;
    spec.width = spec.length = 4;
    spec.Add(3, 3);
    spec.AddHandPlaced(-2, {0.2f, 0, 0.2f});
    AINodeMap* map = Load(spec);
    EXPECT_EQ(map->GetClosestNode({0, 0, 0})->index, 15);
}

TEST_F(AINodeMapTest, VisibilityIsOneWayNeverOfItselfAndSharedOnlyThroughAThirdNode) {
    GridSpec spec;
    spec.width = 4;
    spec.length = 1;
    spec.Add(0, 0).visible = {1, 2};
    spec.Add(1, 0).visible = {3};
    spec.Add(2, 0).visible = {};
    spec.Add(3, 0).visible = {2};
    AINodeMap* map = Load(spec);
    const auto n0 = map->GetNode(0);
    const auto n1 = map->GetNode(1);
    const auto n2 = map->GetNode(2);
    const auto n3 = map->GetNode(3);
    EXPECT_TRUE(AINodeMap::CanSee(n0, n1));
    EXPECT_FALSE(AINodeMap::CanSee(n1, n0));
    for (const auto& n : map->nodes()) EXPECT_FALSE(AINodeMap::CanSee(n, n));
    EXPECT_FALSE(AINodeMap::CanSee(n0, nullptr));
    EXPECT_FALSE(AINodeMap::CanSee(nullptr, n0));

    // 0 sees {1, 2}, 3 sees {2}: they share 2. 0 sees 1 directly, but they share nothing.
    EXPECT_TRUE(map->HasSharedVisiblity(n0, n3));
    EXPECT_TRUE(map->HasSharedVisiblity(n3, n0));
    EXPECT_FALSE(map->HasSharedVisiblity(n0, n1));
    EXPECT_FALSE(map->HasSharedVisiblity(n2, n3));
    EXPECT_FALSE(map->HasSharedVisiblity(n0, nullptr));
}

TEST_F(AINodeMapTest, OccupantsStartAtZeroWhenTheMapWakesAndOnReset) {
    GridSpec spec = GridSpec::Open(2, 2);
    AINodeMap* map = Load(spec);
    map->GetNode(0)->numOccupants = 2;
    map->GetNode(3)->numOccupants = 1;
    map->ResetOccupants();
    for (const auto& n : map->nodes()) EXPECT_EQ(n->numOccupants, 0);

    // A map read from a level with counts left in it wakes with none.
    Restart();
    Engine::SceneObject* holder = Engine::SceneObject::Create("AINodeMap");
    holder->SetActive(false);
    auto* sleeping = holder->AddComponent<AINodeMap>();
    sleeping->width(2);
    sleeping->length(2);
    ASSERT_TRUE(AINodeMapData::FromJson(spec.ToJson(), *sleeping));
    sleeping->GetNode(1)->numOccupants = 5;
    holder->SetActive(true);
    EXPECT_EQ(AINodeMap::instance(), sleeping);
    EXPECT_EQ(sleeping->GetNode(1)->numOccupants, 0);
}

TEST_F(AINodeMapTest, ASecondMapRemovesItsOwnObject) {
    AINodeMap* first = Load(GridSpec::Open(2, 2));
    first->GetNode(0)->numOccupants = 3;
    AINodeMap* second = MakeMap(2, 2);
    EXPECT_EQ(AINodeMap::instance(), first);
    EXPECT_EQ(first->GetNode(0)->numOccupants, 3);  // the duplicate resets nothing
    Step();
    EXPECT_EQ(AINodeMap::instance(), first);
    EXPECT_TRUE(Engine::FindObjectsOfType<AINodeMap>().size() == 1u);
    (void)second;
}

TEST_F(AINodeMapTest, OutOfRangeLatticeSettingsAreRefused) {
    AINodeMap* map = MakeMap(5, 6, 2);
    map->width(0);
    map->length(AINodeMap::MaxSide + 1);
    map->spacing(-1);
    map->spacing(std::numeric_limits<float>::infinity());
    EXPECT_EQ(map->width(), 5);
    EXPECT_EQ(map->length(), 6);
    EXPECT_EQ(map->spacing(), 2);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 4);
}

TEST_F(AINodeMapTest, ALevelRestartPutsTheClosedFlagsBackAsTheLevelStarted) {
    AINodeMap* map = Load(GridSpec::Open(3, 3));
    NodeBlocker* door = Door({3.2f, 0, 3});
    Step();
    const auto doorway = map->GetNode(1, 1);
    ASSERT_TRUE(doorway->closed);

    // During play the alarm opens the door, and a collapse closes another node.
    door->Open();
    const auto rubble = map->GetNode(2, 2);
    rubble->closed = true;
    Step();
    Engine::SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_TRUE(doorway->closed);
    EXPECT_FALSE(rubble->closed);
    for (const auto& n : map->nodes())
        if (n != doorway) {
            EXPECT_FALSE(n->closed) << n->index;
        }

    // A second round plays out the same way.
    door->Open();
    Engine::SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_TRUE(doorway->closed);
}

TEST_F(AINodeMapTest, TheLevelsBlocksCloseAndReopenTheMapsNodes) {
    // What a door asked before the map woke is handed to it; later asks reach the node at once.
    const Vector3 doorway{3.2f, 0, 3};
    EXPECT_EQ(LevelNodeBlocks::ClosestNode(doorway), nullptr) << "no map yet";
    AINodeMap* map = Load(GridSpec::Open(3, 3));
    const auto node = LevelNodeBlocks::ClosestNode(doorway);
    ASSERT_EQ(node, map->GetNode(1, 1));
    LevelNodeBlocks::SetClosed(node, true);
    EXPECT_TRUE(node->closed);
    EXPECT_TRUE(LevelNodeBlocks::IsClosed(node.get()));
    LevelNodeBlocks::SetClosed(node, false);
    EXPECT_FALSE(node->closed);
}

TEST_F(AINodeMapTest, AMarkerAnswersNoneWithoutAMapOrAnIndex) {
    CustomAINode* marker = Marker("marker", {0, 0, 0});
    EXPECT_EQ(marker->aiNode(), nullptr);
    marker->aiNodeIndex = -2;
    EXPECT_EQ(marker->aiNode(), nullptr);
    GridSpec spec = GridSpec::Open(2, 2);
    spec.AddHandPlaced(-2, {1, 0, 1});
    AINodeMap* map = Load(spec);
    EXPECT_EQ(marker->aiNode(), map->GetNode(-2));
    marker->aiNodeIndex = 7;
    EXPECT_EQ(marker->aiNode(), nullptr);
}

}  // namespace
