// The bake against rooms of boxes: the cell tests, hand-placed nodes, visibility and neighbour lists, progress.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "NavigationFixture.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

using NavigationTesting::NavigationTest;
using Engine::Vector3;

namespace {

class AINodeBakeTest : public NavigationTest {};

// The middle cell of a 3 x 3 room at spacing 3: cell point (3, 0, 3), test point 1.5 m above it; the test sphere
// has a radius of 0.6 m and so does the upward ceiling cast, whose hit distance is how far its centre travels.
TEST_F(AINodeBakeTest, EachCellTestDecidesWhetherTheMiddleCellHoldsANode) {
    struct Case {
        const char* name;
        std::function<void()> build;
        bool hasNode;
        bool highCeiling;
    };
    const int monster = LayerPresets::Monster();
    const Case cases[] = {
        {"open room", [] {}, true, true},
        // A crate whose top face is 0.05 m into the test sphere.
        {"crate reaching into the test sphere", [] { Box("crate", {3, 0.475f, 3}, {1, 0.95f, 1}); }, false, false},
        {"crate just below the test sphere", [] { Box("crate", {3, 0.4f, 3}, {1, 0.8f, 1}); }, true, true},
        {"prop in the test sphere",
         [] { Box("barrel", {3.5f, 1.5f, 3}, {0.4f, 3, 0.4f}, LayerPresets::Prop()); }, false, false},
        {"other layers are not seen", [monster] { Box("enemy", {3, 1.5f, 3}, {1, 3, 1}, monster); }, true, true},
        // The ceiling's underside at 1.5 + 0.6 + d: hit after d = 2.9 and 3.1 m.
        {"ceiling hit after 2.9 m", [] { Box("ceiling", {3, 5.5f, 3}, {2, 1, 2}); }, true, false},
        {"ceiling hit after 3.1 m", [] { Box("ceiling", {3, 5.7f, 3}, {2, 1, 2}); }, true, true},
        // A ramp rising along +x at 30 degrees, its top surface through the test point's height at the cell.
        {"slope through the test point",
         [] { Box("ramp", {3, 1.5f - 0.5f / std::cos(Engine::Deg2Rad * 30), 3}, {8, 1, 2}, LayerPresets::World(),
                  Engine::AngleAxis(30, {0, 0, 1})); },
         false, false},
        // The same ramp lifted so that its underside passes about 1.5 m above the test point: a low ceiling.
        {"slope overhead",
         [] { Box("ramp", {3, 3.6f + 0.5f / std::cos(Engine::Deg2Rad * 30), 3}, {8, 1, 2}, LayerPresets::World(),
                  Engine::AngleAxis(30, {0, 0, 1})); },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Room(3, 3);
        c.build();
        AINodeMap* map = MakeMap(3, 3);
        map->Bake();
        const auto node = map->GetNode(1, 1);
        ASSERT_EQ(node != nullptr, c.hasNode);
        if (!node) continue;
        EXPECT_EQ(node->highCeiling, c.highCeiling);
        EXPECT_EQ(node->position, Vector3(3, 0, 3));
        EXPECT_FALSE(node->closed);
    }
}

TEST_F(AINodeBakeTest, CellsWithoutAWallOnEverySideGetNoNode) {
    Room(3, 3, 3, /*openOnPlusX=*/true);
    AINodeMap* map = MakeMap(3, 3);
    map->Bake();
    // Looking along +x from any cell, the sphere cast never meets a wall.
    EXPECT_TRUE(map->nodes().empty());
}

TEST_F(AINodeBakeTest, AnEmptyLevelBakesNoNodesAndAnswersNone) {
    AINodeMap* map = MakeMap(4, 4);
    map->Bake();
    EXPECT_TRUE(map->nodes().empty());
    EXPECT_EQ(map->GetNode(0, 0), nullptr);
    EXPECT_EQ(map->GetClosestNode({3, 0, 3}), nullptr);
}

TEST_F(AINodeBakeTest, NodesComeByColumnThenRowWithSamplePointsAndNeighboursInTheirOrder) {
    Room(3, 2);
    AINodeMap* map = MakeMap(3, 2);
    map->Bake();
    std::vector<int> order;
    for (const auto& n : map->nodes()) order.push_back(n->index);
    EXPECT_EQ(order, (std::vector<int>{0, 3, 1, 4, 2, 5}));

    // Cell (1, 0): (0, -1) none, (0, 1) = 3, (1, -1) none, (1, 1) = 4, (0, 0) = 0, (2, 0) = 2, (2, -1) none,
    // (2, 1) = 5.
    const auto middle = map->GetNode(1, 0);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->neighbours, (std::vector<std::int32_t>{3, 4, 0, 2, 5}));
    // The test point first, then the four diagonal points 1.2 m out along x and z, all clear here.
    ASSERT_EQ(middle->samplePositions.size(), 5u);
    EXPECT_EQ(middle->samplePositions[0], Vector3(3, 1.5f, 0));
    EXPECT_EQ(middle->samplePositions[1], Vector3(1.8f, 1.5f, -1.2f));
    EXPECT_EQ(middle->samplePositions[4], Vector3(4.2f, 1.5f, 1.2f));
}

TEST_F(AINodeBakeTest, SamplePointsInsideOrBehindGeometryAreLeftOut) {
    Room(3, 3);
    // A pillar on the diagonal (+x, +z) of the middle cell, clear of its 0.6 m test sphere.
    Box("pillar", {4.3f, 1.5f, 4.3f}, {0.6f, 3, 0.6f});
    AINodeMap* map = MakeMap(3, 3);
    map->Bake();
    const auto middle = map->GetNode(1, 1);
    ASSERT_NE(middle, nullptr);
    ASSERT_EQ(middle->samplePositions.size(), 4u);
    EXPECT_FALSE(std::find(middle->samplePositions.begin(), middle->samplePositions.end(),
                           Vector3(4.2f, 1.5f, 4.2f)) != middle->samplePositions.end());
}

TEST_F(AINodeBakeTest, AWallSplitsVisibilityAndNeighbours) {
    // Five columns; a wall from x = 4 to 5 runs the room's whole length between columns 1 and 2.
    Room(5, 3);
    Box("divider", {4.5f, 3, 3}, {1, 6, 12});
    AINodeMap* map = MakeMap(5, 3);
    map->Bake();
    const auto left = map->GetNode(1, 1);
    const auto right = map->GetNode(2, 1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const auto farRight = map->GetNode(3, 1);
    ASSERT_NE(farRight, nullptr);
    EXPECT_FALSE(Contains(left->neighbours, right->index));
    for (const auto& n : map->nodes()) {
        SCOPED_TRACE(n->index);
        EXPECT_FALSE(Contains(n->visibleNodes, n->index));
        const int x = n->index % 5;
        for (const int seen : n->visibleNodes) EXPECT_EQ(seen % 5 <= 1, x <= 1) << seen;
        for (const int step : n->neighbours) EXPECT_EQ(step % 5 <= 1, x <= 1) << step;
    }
    EXPECT_TRUE(AINodeMap::CanSee(left, map->GetNode(0, 0)));
    EXPECT_FALSE(AINodeMap::CanSee(left, farRight));
    EXPECT_FALSE(map->HasSharedVisiblity(left, farRight));
}

// A thin wall between the cells x = 0 and x = 3 with an upright slit along z = 0: rays between the two cells' test
// points pass through any slit, the clear-path tests' 0.1 m sphere only through one wider than 0.2 m.
TEST_F(AINodeBakeTest, ASlitNarrowerThanTheTestSphereHidesTheCellBehindIt) {
    struct Case {
        float slitWidth;
        bool seen;
    };
    for (const Case c : {Case{0.15f, false}, Case{0.3f, true}}) {
        SCOPED_TRACE(c.slitWidth);
        Restart();
        Room(3, 1);
        const float half = c.slitWidth * 0.5f;
        Box("wall below the slit", {1.5f, 3, (-3 - half) * 0.5f}, {0.2f, 6, 3 - half});
        Box("wall above the slit", {1.5f, 3, (3 + half) * 0.5f}, {0.2f, 6, 3 - half});
        AINodeMap* map = MakeMap(3, 1);
        map->Bake();
        const auto left = map->GetNode(0, 0);
        const auto right = map->GetNode(1, 0);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(AINodeMap::CanSee(left, right), c.seen);
        EXPECT_EQ(AINodeMap::CanSee(right, left), c.seen);
        EXPECT_EQ(Contains(left->neighbours, right->index), c.seen);
    }
}

TEST_F(AINodeBakeTest, HandPlacedNodesJoinTheNeighbourGraphBothWaysAndAreNeverSeen) {
    Room(3, 3);
    CustomAINode* first = Marker("ledge", {1.5f, 2, 1.5f});
    CustomAINode* hidden = Marker("hidden", {4.5f, 0, 4.5f});
    hidden->sceneObject()->SetActive(false);
    CustomAINode* second = Marker("corner", {4.5f, 0, 1.5f});
    AINodeMap* map = MakeMap(3, 3);
    EXPECT_EQ(first->aiNode(), nullptr);
    map->Bake();

    EXPECT_EQ(first->aiNodeIndex, -2);
    EXPECT_EQ(second->aiNodeIndex, -3);
    EXPECT_EQ(hidden->aiNodeIndex, -1);
    ASSERT_EQ(map->nodes().size(), 9u + 2u);
    EXPECT_EQ(map->nodes()[9]->index, -2);
    EXPECT_EQ(map->nodes()[10]->index, -3);

    const auto ledge = map->GetNode(-2);
    ASSERT_NE(ledge, nullptr);
    EXPECT_EQ(first->aiNode(), ledge);
    EXPECT_EQ(ledge->position, Vector3(1.5f, 2, 1.5f));
    EXPECT_TRUE(ledge->highCeiling);
    EXPECT_EQ(ledge->samplePositions.front(), Vector3(1.5f, 3.5f, 1.5f));
    // 1.5 / 3 = 0.5 rounds to cell (0, 0); its eight cells around hold the nodes 1, 3 and 4.
    EXPECT_EQ(ledge->neighbours, (std::vector<std::int32_t>{3, 1, 4}));
    EXPECT_FALSE(ledge->visibleNodes.empty());
    for (const int k : ledge->neighbours) EXPECT_TRUE(Contains(map->GetNode(k)->neighbours, -2)) << k;
    for (const auto& n : map->nodes()) {
        EXPECT_FALSE(Contains(n->visibleNodes, -2));
        EXPECT_FALSE(Contains(n->visibleNodes, -3));
    }
}

TEST_F(AINodeBakeTest, ProgressRunsFromTheLatticeToTheListsAndEndsAtTheTop) {
    Room(4, 4);
    AINodeMap* map = MakeMap(4, 4);
    std::vector<float> progress;
    map->Bake([&](float p) { progress.push_back(p); });
    // One call per column (0, 0.125, 0.25, 0.375), then one per ten of the 16 nodes (10 * 0.5 / 16 + 0.5).
    EXPECT_EQ(progress, (std::vector<float>{0, 0.125f, 0.25f, 0.375f, 0.8125f}));
}

TEST_F(AINodeBakeTest, ABakeReplacesEveryNodeAndTheOldOnesAreStale) {
    Room(3, 3);
    AINodeMap* map = MakeMap(3, 3);
    map->Bake();
    const auto before = map->GetNode(4);
    before->closed = true;
    map->Bake();
    const auto after = map->GetNode(4);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_FALSE(after->closed);
    // The bake syncs the colliders once and leaves the queries' own syncing as it found it.
    EXPECT_TRUE(Engine::Physics::autoSyncTransforms());
}

TEST_F(AINodeBakeTest, ALongGridIsSearchedAlongItsWholeLength) {
    // Two columns, twelve rows: the far row lies 11 rings out, where a search bounded by the width (rings below
    // 2) would never look.
    Room(2, 12);
    AINodeMap* map = MakeMap(2, 12);
    map->Bake();
    const auto start = map->GetNode(0, 0);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(AINodeMap::CanSee(start, map->GetNode(1, 11)));
    EXPECT_EQ(start->visibleNodes.size(), 2u * 12u - 1u);
}

}  // namespace

// The bake lets the level's boxes answer the visibility rays they certainly block. On a level of boxes the physics
// world holds in every way a box can be held, and some it does not hold at all, the grid is the one the bake makes
// when every ray is a physics query: a box that is disabled, inactive, on a layer the bake does not look at, a
// trigger, part of a rigid body, turned, tilted, scaled through its parent or thinner than the shortcut's margin.
TEST_F(AINodeBakeTest, TheBoxShortcutGivesTheGridThatEveryRayAskedOfThePhysicsWorldGives) {
    Room(8, 6);
    // A wall between columns 2 and 3 with a doorway between rows 2 and 3.
    Box("divider south", {7.5f, 3, 2.25f}, {0.5f, 6, 7.5f});
    Box("divider north", {7.5f, 3, 12.75f}, {0.5f, 6, 7.5f});
    // Walls the physics world does not hold or the bake does not see, right across the room.
    Box("disabled wall", {13.5f, 3, 7.5f}, {0.5f, 6, 18})->enabled(false);
    Box("inactive wall", {16.5f, 3, 7.5f}, {0.5f, 6, 18})->sceneObject()->SetActive(false);
    Box("monster wall", {19.5f, 3, 7.5f}, {0.5f, 6, 18}, LayerPresets::Monster());
    // What the physics world holds in other ways.
    Box("trigger wall", {18, 3, 10.5f}, {9, 6, 0.5f})->isTrigger(true);
    Box("carried wall", {10.5f, 3, 13.5f}, {2, 6, 0.5f})->sceneObject()->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    Box("crate", {10.5f, 0.6f, 4.5f}, {1.2f, 1.2f, 1.2f}, LayerPresets::Prop(), Engine::AngleAxis(45, {0, 1, 0}));
    Box("tilted pillar", {4.5f, 2.5f, 10.5f}, {0.8f, 5, 0.8f}, LayerPresets::World(),
        Engine::AngleAxis(30, Engine::Normalize(Vector3(1, 0, 1))));
    Box("pane", {4.5f, 3, 7.5f}, {5, 6, 0.001f});
    Box("slanted wall", {16.5f, 3, 13.5f}, {6, 6, 0.3f}, LayerPresets::World(), Engine::AngleAxis(45, {0, 1, 0}));
    Engine::SceneObject* frame = Engine::SceneObject::Create("stretched frame");
    // A flat panel on a frame that squeezes it into a square pillar.
    frame->transform()->SetPositionAndRotation({4.5f, 0, 3}, Engine::AngleAxis(20, {0, 1, 0}));
    frame->transform()->localScale({0.25f, 1, 4});
    Engine::BoxCollider* panel = Box("panel", {4.5f, 3, 3}, {4, 6, 0.25f});
    panel->transform()->SetParent(frame->transform(), false);
    panel->transform()->localPosition({0, 3, 0});

    struct Baked {
        std::int32_t index;
        std::vector<std::int32_t> visible, neighbours;
        std::vector<Vector3> samples;
        bool operator==(const Baked&) const = default;
    };
    const auto bake = [](AINodeMap& map) {
        map.Bake();
        std::vector<Baked> grid;
        for (const auto& n : map.nodes()) grid.push_back({n->index, n->visibleNodes, n->neighbours, n->samplePositions});
        return grid;
    };
    AINodeMap* map = MakeMap(8, 6);
    ASSERT_TRUE(AINodeMap::bakeBoxShortcut()) << "the bake takes the shortcut unless told otherwise";
    const std::vector<Baked> withBoxes = bake(*map);
    AINodeMap::bakeBoxShortcut(false);
    const std::vector<Baked> everyRayAsked = bake(*map);
    AINodeMap::bakeBoxShortcut(true);
    ASSERT_EQ(withBoxes.size(), everyRayAsked.size());
    for (std::size_t i = 0; i < withBoxes.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(withBoxes[i].index));
        EXPECT_EQ(withBoxes[i].index, everyRayAsked[i].index);
        EXPECT_EQ(withBoxes[i].visible, everyRayAsked[i].visible);
        EXPECT_EQ(withBoxes[i].neighbours, everyRayAsked[i].neighbours);
        EXPECT_EQ(withBoxes[i].samples, everyRayAsked[i].samples);
    }

    // The level asks both kinds of question: the divider hides the far side of the room from its corner, while the
    // walls the physics world does not hold hide nothing.
    const auto corner = map->GetNode(0, 0);
    ASSERT_NE(corner, nullptr);
    EXPECT_FALSE(AINodeMap::CanSee(corner, map->GetNode(5, 0)));
    const auto west = map->GetNode(4, 1);
    ASSERT_NE(west, nullptr);
    EXPECT_TRUE(AINodeMap::CanSee(west, map->GetNode(7, 1))) << "through the disabled, inactive and monster walls";
}
