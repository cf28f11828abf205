// The navigation grid's origin (bake, look-ups, its text form) and the check of a grid read through the scene loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NavigationFixture.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodeMapData.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

namespace {

using NavigationTesting::NavigationTest;
using Engine::Vector3;

// Checks that a lattice of navigation nodes can start away from the world origin, and that a grid
// whose data contradicts itself is refused as a whole. The first tests bake or load a map through
// the fixture and compare node indices with the cell arithmetic x + z * width, where x and z are
// counted from the origin. The later ones write a scene file into the test's own folder, load it
// through the scene manager, and read the resulting map and the error log. That folder has to be
// the resource root before the scene is loaded.
class GridOriginTest : public NavigationTest {};

TEST_F(GridOriginTest, TheBakeAndEveryLookUpMeasureCellsFromTheOrigin) {
    // A room whose cells lie at 0, 3 and 6 on both axes; a 5 by 5 grid from (-3, 0, -3) holds it in its middle.
    Room(3, 3);
    AINodeMap* map = MakeMap(5, 5);
    map->origin({-3, 0, -3});
    map->Bake();
    ASSERT_EQ(map->nodes().size(), 9u) << "the outer ring of cells lies in the walls";
    // Undoes index = x + z * 5 to get the cell back. Index 16, for example, is x = 1 and z = 3, so
    // its node must stand at (0, 0, 6).
    for (const AINodeMap::NodePtr& node : map->nodes()) {
        const int x = node->index % 5;
        const int z = node->index / 5;
        EXPECT_EQ(node->position, Vector3(-3 + 3.0f * x, 0, -3 + 3.0f * z)) << node->index;
    }
    struct Case {
        Vector3 position;
        int cell;  // -1: none
    };
    // A look-up subtracts the origin, divides by the spacing and rounds. For (1.4, 4.6) that gives
    // 4.4 / 3 = 1.47 and 7.6 / 3 = 2.53, so cell (1, 3), which is index 16.
    const Case cases[] = {
        {{0, 0, 0}, 1 + 1 * 5},
        {{6, 0, 6}, 3 + 3 * 5},
        {{1.4f, 0, 4.6f}, 1 + 3 * 5},  // rounds to the cell at (0, 6)
        {{-3, 0, 0}, -1},              // the cell inside the west wall holds none
        {{-7, 0, 0}, -1},              // left of the grid
    };
    for (const Case& c : cases) {
        const auto node = map->GetNode(c.position);
        if (c.cell < 0) {
            EXPECT_EQ(node, nullptr) << c.position.x << ", " << c.position.z;
        } else {
            ASSERT_NE(node, nullptr) << c.position.x << ", " << c.position.z;
            EXPECT_EQ(node->index, c.cell);
        }
    }
    // The nearest node is 5.0 m away at (0, 0, 0), while the next one along z, at (0, 0, 3), is
    // about 5.7 m away.
    const auto closest = map->GetClosestNode({-5, 0, 0.2f});
    ASSERT_NE(closest, nullptr) << "a point in the wall's cell finds the room's nearest node";
    EXPECT_EQ(closest->position, Vector3(0, 0, 0));
    // Cells (1, 1) and (2, 2) touch at a corner, so this pins down that diagonal cells are linked
    // too.
    EXPECT_TRUE(Contains(map->GetNode(1 + 1 * 5)->neighbours, 2 + 2 * 5));

    // Without the origin the same grid starts at the world origin: the room's west column is cell 0, and the
    // cells of x = 9 and 12 lie beyond the east wall.
    map->origin({0, 0, 0});
    // Baking again replaces the earlier nodes, so the count stays at 9 instead of growing to 18,
    // and the node at the world origin goes from index 6 to index 0.
    map->Bake();
    EXPECT_EQ(map->nodes().size(), 9u);
    ASSERT_NE(map->GetNode(Vector3{0, 0, 0}), nullptr);
    EXPECT_EQ(map->GetNode(Vector3{0, 0, 0})->index, 0);
}

TEST_F(GridOriginTest, TheTextCarriesTheOriginAndAnOlderTextWithoutOneStartsAtTheWorldOrigin) {
    NavigationTesting::GridSpec spec = NavigationTesting::GridSpec::Open(2, 2);
    AINodeMap* map = Load(spec);
    EXPECT_EQ(map->origin(), Vector3(0, 0, 0)) << "the fixture's text names no origin";
    // These fractions are exact in binary, so the text can be compared digit by digit and the
    // values read back with plain equality.
    map->origin({-4.5f, 1, 2.25f});
    const std::string text = AINodeMapData::ToJson(*map);
    EXPECT_NE(text.find("\"_origin\":{\"x\":-4.5,\"y\":1,\"z\":2.25}"), std::string::npos) << text;

    Restart();
    // Deliberately smaller than the text's 2 by 2 lattice: node 3 can be found below because
    // reading takes the width and length from the text.
    AINodeMap* read = MakeMap(1, 1);
    ASSERT_TRUE(AINodeMapData::FromJson(text, *read));
    EXPECT_EQ(read->origin(), Vector3(-4.5f, 1, 2.25f));
    // Node 3 stands at cell (1, 1) of the text's lattice, which now starts at the origin.
    ASSERT_NE(read->GetNode(Vector3{-4.5f + 3, 0, 2.25f + 3}), nullptr);
    EXPECT_EQ(read->GetNode(Vector3{-4.5f + 3, 0, 2.25f + 3})->index, 3);

    // The count before the call is kept, so the check below sees just the error that the refused
    // origin adds.
    const int errors = log().Count(Engine::LogLevel::Error);
    read->origin({Engine::Infinity, 0, 0});
    EXPECT_EQ(read->origin(), Vector3(-4.5f, 1, 2.25f));
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), errors + 1);
}

// Scene files written into the test's own asset folder, each with one grid.
class LoadedGridTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        assets = dataFolder() / "assets";
        // LoadScene("Grid") is resolved against this root, which is how it finds the file that
        // LoadGrid writes under Scenes.
        Engine::Resources::SetRoot(assets);
    }

    // Loads a scene holding a map with the given members and returns the map once it has woken.
    AINodeMap* LoadGrid(const std::string& members) {
        const std::filesystem::path file = assets / "Scenes" / "Grid.json";
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the scene is read. Opening it also empties the file left by an earlier case.
        std::ofstream(file, std::ios::binary)
            << "{\"objects\": [{\"name\": \"Grid\", \"components\": [{\"type\": \"AINodeMap\", " + members + "}]}]}";
        Engine::SceneManager::LoadScene("Grid");
        Step();
        return AINodeMap::instance();
    }

    std::filesystem::path assets;
};

// The two nodes name each other, so a grid holding one without the other has a dangling reference.
// Their positions fit the lattice below: -2 + 0 * 2 = -2 and -2 + 1 * 2 = 0.
const std::string Node0 = R"({"index": 0, "position": {"x": -2, "y": 0, "z": 0}, "neighbours": [1], "visibleNodes": [1]})";
const std::string Node1 = R"({"index": 1, "position": {"x": 0, "y": 0, "z": 0}, "neighbours": [0], "visibleNodes": [0]})";
const std::string Lattice = R"("_width": 2, "_length": 1, "_spacing": 2, "_origin": {"x": -2, "y": 0, "z": 0})";

TEST_F(LoadedGridTest, ASoundGridLoadsWithItsOrigin) {
    AINodeMap* map = LoadGrid(Lattice + ", \"_nodes\": [" + Node0 + ", " + Node1 + "]");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->nodes().size(), 2u);
    EXPECT_EQ(map->origin(), Vector3(-2, 0, 0));
    ASSERT_NE(map->GetNode(Vector3{-2.4f, 0, 0.3f}), nullptr);
    EXPECT_EQ(map->GetNode(Vector3{-2.4f, 0, 0.3f})->index, 0);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

TEST_F(LoadedGridTest, AGridThatDoesNotHoldTogetherIsDroppedWholeWithOneError) {
    struct Case {
        const char* name;
        const char* reason;
        std::string members;
    };
    // One sample more than the five a node may have.
    const std::string sixSamples = R"({"index": 0, "position": {"x": 0, "y": 0, "z": 0}, "samplePositions": [{}, {}, {}, {}, {}, {}]})";
    // Each reason is a part of the expected message and differs from the others, so an earlier
    // case's error cannot satisfy a later one.
    const Case cases[] = {
        {"index past the lattice", "node index 2 is out of range",
         Lattice + R"(, "_nodes": [{"index": 2, "position": {"x": 0, "y": 0, "z": 0}}])"},
        {"index -1", "node index -1 is out of range",
         Lattice + R"(, "_nodes": [{"index": -1, "position": {"x": 0, "y": 0, "z": 0}}])"},
        {"index twice", "node index 0 appears twice", Lattice + ", \"_nodes\": [" + Node0 + ", " + Node0 + "]"},
        {"a node seen that is not there", "node 0 sees 1,", Lattice + ", \"_nodes\": [" + Node0 + "]"},
        {"an unknown neighbour", "node 1 has 7 as a neighbour",
         Lattice + R"(, "_nodes": [{"index": 1, "position": {"x": 0, "y": 0, "z": 0}, "neighbours": [7]}])"},
        {"an empty node", "an empty node", Lattice + ", \"_nodes\": [null, " + Node1 + "]"},
        {"too many sample points", "more than 5 sample positions", Lattice + ", \"_nodes\": [" + sixSamples + "]"},
        {"no columns", "a grid of 0 by 1 cells", R"("_width": 0, "_length": 1, "_nodes": [])"},
        {"too many rows", "a grid of 2 by 5000 cells", R"("_width": 2, "_length": 5000, "_nodes": [])"},
        {"a spacing below 0", "the spacing must be above 0",
         R"("_width": 2, "_length": 1, "_spacing": -1, "_nodes": [])"},
        {"more nodes than cells", "more nodes than the grid can hold",
         R"("_width": 1, "_length": 1, "_nodes": [)" + [] {
             std::string many;
             // One cell plus the hand-placed limit is exceeded by exactly one node. The indices
             // run -2, -3 and so on, all different and clear of the refused -1, so the count is
             // what fails.
             for (int i = 0; i < AINodeMap::MaxHandPlacedNodes + 2; ++i)
                 many += std::string(i ? "," : "") + "{\"index\": " + std::to_string(-2 - i) + "}";
             return many;
         }() + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Set again after the restart, so that the scene is read from the test's folder in every
        // round.
        Engine::Resources::SetRoot(assets);
        const int errors = log().Count(Engine::LogLevel::Error);
        AINodeMap* map = LoadGrid(c.members);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->nodes().empty());
        EXPECT_EQ(map->GetNode(0), nullptr);
        EXPECT_EQ(map->GetClosestNode({0, 0, 0}), nullptr);
        // A refused size or spacing must not stay in the map either: the cases with width 0 and
        // spacing -1 would fail here.
        EXPECT_GE(map->width(), 1);
        EXPECT_GT(map->spacing(), 0.0f);
        EXPECT_EQ(log().Count(Engine::LogLevel::Error), errors + 1);
        EXPECT_TRUE(log().Contains(c.reason, Engine::LogLevel::Error));
    }
}

}  // namespace
