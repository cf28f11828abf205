// The bake job: a scene's navigation grid baked and written into its file, read back by the scene loader, and the
// scene names it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/BakeJob.h"
#include "app/RunnerOptions.h"
#include "enemies/AINodeMap.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/EngineTest.h"

namespace {

// Binary mode keeps line breaks as they are stored, so two results can be compared byte for byte.
// A file that cannot be opened gives an empty string rather than an error.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folders are made first because an output stream does not create them. The stream is a
// temporary, so the file is flushed and closed before the function returns and a bake can read it
// at once.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A box on the World layer.
std::string Box(const std::string& name, float x, float y, float z, float sx, float sy, float sz) {
    // std::to_string writes six decimals, so -0.5f becomes -0.500000, which is still a valid JSON
    // number.
    auto n = [](float v) { return std::to_string(v); };
    return "{\"name\": \"" + name + "\", \"layer\": \"World\", \"position\": {\"x\": " + n(x) + ", \"y\": " + n(y) +
           ", \"z\": " + n(z) + "}, \"components\": [{\"type\": \"BoxCollider\", \"size\": {\"x\": " + n(sx) +
           ", \"y\": " + n(sy) + ", \"z\": " + n(sz) + "}}]}";
}

// A closed room 8 m square from (-1, -1) with a pillar on cell (1, 2), and the grid on a child object.
const std::string RoomScene = "{\"objects\": [" + Box("Floor", 3, -0.5f, 3, 8, 1, 8) + ", " +
                              Box("West", -1, 1.5f, 3, 0.5f, 3, 8) + ", " + Box("East", 7, 1.5f, 3, 0.5f, 3, 8) +
                              ", " + Box("South", 3, 1.5f, -1, 8, 3, 0.5f) + ", " +
                              Box("North", 3, 1.5f, 7, 8, 3, 0.5f) + ", " + Box("Pillar", 2, 1.5f, 4, 1, 3, 1) +
                              ", {\"name\": \"Level\", \"children\": [{\"name\": \"Grid\", \"components\": "
                              "[{\"type\": \"AINodeMap\", \"_width\": 4, \"_length\": 4, \"_spacing\": 2}]}]}]}";

class BakeJobTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        assets = dataFolder() / "assets";
        WriteFile(assets / "Scenes" / "Room.json", RoomScene);
        WriteFile(assets / "Scenes" / "Empty.json", "{\"objects\": [{\"name\": \"Nothing\"}]}");
        // A complete room one folder above Scenes: a name like ../Outside would reach a real,
        // bakeable level, so its unchanged text shows that the name was refused.
        WriteFile(assets / "Outside.json", RoomScene);
        Engine::Resources::SetRoot(assets);
    }
    std::filesystem::path assets;
};

// A copy of a node's values that outlives the map it came from. The defaulted comparison goes
// member by member, so the two lists must also match in order.
struct BakedNode {
    int index;
    Engine::Vector3 position;
    std::vector<std::int32_t> visible, neighbours;
    bool operator==(const BakedNode&) const = default;
};

// Keeps the map's own node order, so comparing two results also compares the order of the nodes.
std::vector<BakedNode> Nodes(const AINodeMap& map) {
    std::vector<BakedNode> nodes;
    for (const auto& node : map.nodes())
        nodes.push_back({node->index, node->position, node->visibleNodes, node->neighbours});
    return nodes;
}

TEST_F(BakeJobTest, TheBakedGridIsWrittenIntoTheSceneFileAndTheLoaderReadsItBack) {
    ASSERT_EQ(BakeJob::Run("Room"), 0);
    const AINodeMap* baked = AINodeMap::instance();
    ASSERT_NE(baked, nullptr);
    // Copied now because loading the Empty scene below removes this map.
    const std::vector<BakedNode> expected = Nodes(*baked);
    // The pillar's cell holds no node; the other cells inside the room do.
    EXPECT_EQ(expected.size(), 15u);
    // The pillar stands at x 2, z 4; with a spacing of 2 that is cell (1, 2), which leaves 15 of
    // the 4 by 4 cells.
    EXPECT_EQ(baked->GetNode(1, 2), nullptr);

    const std::string text = ReadFile(assets / "Scenes" / "Room.json");
    EXPECT_NE(text.find("\"_nodes\": ["), std::string::npos);
    EXPECT_EQ(ReadFile(assets / "Outside.json"), RoomScene);

    // A fresh load of the level reads the nodes from the file; nothing bakes.
    Engine::SceneManager::LoadScene("Empty");
    Step();
    // With no map left over, the one found after the next load can only have come from the file.
    ASSERT_EQ(AINodeMap::instance(), nullptr);
    Engine::SceneManager::LoadScene("Room");
    Step();
    const AINodeMap* loaded = AINodeMap::instance();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Nodes(*loaded), expected);
    EXPECT_EQ(loaded->width(), 4);
    EXPECT_EQ(loaded->spacing(), 2.0f);
    ASSERT_NE(loaded->GetClosestNode({2.1f, 0, 4.2f}), nullptr);
    // An index is x plus z times the width, so cell (1, 2) would be 1 + 2 * 4 = 9. The point asked
    // for is nearest to that cell's centre, but the pillar took its node, so another must answer.
    EXPECT_NE(loaded->GetClosestNode({2.1f, 0, 4.2f})->index, 1 + 2 * 4);

    // Baking again over the written file gives the same text.
    ASSERT_EQ(BakeJob::Run("Room"), 0);
    EXPECT_EQ(ReadFile(assets / "Scenes" / "Room.json"), text);
}

// The fixture's Room.json has no nodes and this test never bakes, so the map loads with its size
// but an empty list.
TEST_F(BakeJobTest, AGridThatWasNeverBakedAnswersNoNode) {
    Engine::SceneManager::LoadScene("Room");
    Step();
    const AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->nodes().empty());
    EXPECT_EQ(map->GetClosestNode({2, 0, 2}), nullptr);
}

TEST_F(BakeJobTest, ANameThatCannotNameASceneFileIsRefusedAndNothingIsWritten) {
    const std::string before = ReadFile(assets / "Scenes" / "Room.json");
    // Nowhere is a well-formed name without a file; it gets the same exit code 2 as the malformed
    // ones.
    for (const std::string name : {"../Outside", "..", "", ".Room", "Scenes/Room", "/etc/passwd", "Room\n", "Nowhere"}) {
        EXPECT_EQ(BakeJob::Run(name), 2) << name;
    }
    EXPECT_EQ(ReadFile(assets / "Outside.json"), RoomScene);
    EXPECT_EQ(ReadFile(assets / "Scenes" / "Room.json"), before);
    EXPECT_FALSE(std::filesystem::exists(assets / "Scenes" / "Room.json.writing"));
}

TEST_F(BakeJobTest, ASceneWithoutAGridIsRefusedAndLeftAsItWas) {
    const std::string before = ReadFile(assets / "Scenes" / "Empty.json");
    // Code 1, not 2: the name is good and its file exists, but the scene has no AINodeMap to bake.
    EXPECT_EQ(BakeJob::Run("Empty"), 1);
    EXPECT_EQ(ReadFile(assets / "Scenes" / "Empty.json"), before);
}

TEST(BakeOptionTest, TheBakeOptionNamesItsScene) {
    std::string error;
    const auto options = RunnerOptions::Parse({"--bake", "E1M1"}, error);
    ASSERT_TRUE(options);
    // One option sets both the job and the scene it works on.
    EXPECT_EQ(options->job, "bake");
    EXPECT_EQ(options->bakeScene, "E1M1");
    EXPECT_FALSE(RunnerOptions::Parse({"--bake"}, error));
    EXPECT_EQ(error, "--bake needs a value");
}

}  // namespace
