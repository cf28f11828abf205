// A re-bake rewrites only the grid's text: the rest of a scene file keeps its bytes, whatever its indentation, line
// breaks or hand-written one-line entries, and a bake of an unchanged level leaves the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/BakeJob.h"
#include "app/RunnerOptions.h"
#include "enemies/AINodeMap.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFileWriter.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/EngineTest.h"

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The text of the "_nodes" value in a file: from its '[' to the matching ']'. Node records hold no brackets in
// their texts, so counting them is enough here.
std::string NodesText(const std::string& file) {
    const std::size_t key = file.find("\"_nodes\": ");
    if (key == std::string::npos) return {};
    const std::size_t open = key + std::string("\"_nodes\": ").size();
    int depth = 0;
    for (std::size_t i = open; i < file.size(); ++i) {
        if (file[i] == '[') ++depth;
        if (file[i] == ']' && --depth == 0) return file.substr(open, i + 1 - open);
    }
    return {};
}

// The lines of a text, each without its line break.
std::vector<std::string> Lines(const std::string& text, const std::string& newline) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find(newline); end != std::string::npos; end = text.find(newline, start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + newline.size();
    }
    lines.push_back(text.substr(start));
    return lines;
}

class BakeInPlaceTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        assets = dataFolder() / "assets";
        std::filesystem::create_directories(assets / "Scenes");
        Engine::Resources::SetRoot(assets);
    }
    std::filesystem::path scene(const std::string& name) const { return assets / "Scenes" / (name + ".json"); }

    std::filesystem::path assets;
};

// A closed room 8 m square with a pillar, and its grid, written in several hands. In each, `before` is the piece of
// the file the bake rewrites and `after` what it becomes, with @NODES@ for the nodes' text; every other byte stays.
struct Hand {
    const char* name;
    std::string text;
    std::string before, after;
    std::string nodeIndent;  // the indentation of each node's line
    std::string closeIndent;  // the indentation of the nodes' closing ']'
    std::string newline;
};

std::string Room(const std::string& grid, const std::string& nl, const std::string& in) {
    const std::string i2 = in + in, i3 = i2 + in, i4 = i3 + in;
    auto box = [&](const std::string& name, const std::string& pos, const std::string& size) {
        return i2 + "{" + nl + i3 + "\"name\": \"" + name + "\"," + nl + i3 + "\"layer\": \"World\"," + nl + i3 +
               "\"position\": " + pos + "," + nl + i3 + "\"components\": [" + nl + i4 +
               "{\"type\": \"BoxCollider\", \"size\": " + size + "}" + nl + i3 + "]" + nl + i2 + "},";
    };
    return "{" + nl + in + "\"objects\": [" + nl +
           box("Floor", "{\"x\": 3, \"y\": -0.5, \"z\": 3}", "{\"x\": 8, \"y\": 1, \"z\": 8}") + nl +
           box("West", "{\"x\": -1, \"y\": 1.5, \"z\": 3}", "{\"x\": 0.5, \"y\": 3, \"z\": 8}") + nl +
           box("East", "{\"x\": 7, \"y\": 1.5, \"z\": 3}", "{\"x\": 0.5, \"y\": 3, \"z\": 8}") + nl +
           box("South", "{\"x\": 3, \"y\": 1.5, \"z\": -1}", "{\"x\": 8, \"y\": 3, \"z\": 0.5}") + nl +
           box("North", "{\"x\": 3, \"y\": 1.5, \"z\": 7}", "{\"x\": 8, \"y\": 3, \"z\": 0.5}") + nl +
           box("Pillar", "{\"x\": 2, \"y\": 1.5, \"z\": 4}", "{\"x\": 1, \"y\": 3, \"z\": 1}") + nl + grid + nl + in +
           "]" + nl + "}" + nl;
}

std::vector<Hand> Hands() {
    std::vector<Hand> hands;
    {
        // Four spaces a level, the grid's entry a member a line and its nodes empty.
        const std::string in = "    ", nl = "\n";
        const std::string grid = in + in + "{" + nl + in + in + in + "\"name\": \"Grid\"," + nl + in + in + in +
                                 "\"components\": [" + nl + in + in + in + in + "{" + nl + in + in + in + in + in +
                                 "\"type\": \"AINodeMap\"," + nl + in + in + in + in + in + "\"_width\": 4," + nl +
                                 in + in + in + in + in + "\"_length\": 4," + nl + in + in + in + in + in +
                                 "\"_spacing\": 2.0," + nl + in + in + in + in + in + "\"_nodes\": []" + nl + in +
                                 in + in + in + "}" + nl + in + in + in + "]" + nl + in + in + "}";
        hands.push_back({"four spaces", Room(grid, nl, in), "\"_nodes\": []", "\"_nodes\": @NODES@",
                         std::string(24, ' '), std::string(20, ' '), nl});
    }
    {
        // Tabs and Windows line breaks; the nodes left by an older bake of another room, one a line.
        const std::string in = "\t", nl = "\r\n";
        const std::string stale = "[" + nl + "\t\t\t\t\t\t{\"index\":0,\"position\":{\"x\":0,\"y\":0,\"z\":0}}" + nl +
                                  "\t\t\t\t\t]";
        const std::string grid = "\t\t{" + nl + "\t\t\t\"name\": \"Grid\"," + nl + "\t\t\t\"components\": [" + nl +
                                 "\t\t\t\t{" + nl + "\t\t\t\t\t\"type\": \"AINodeMap\"," + nl +
                                 "\t\t\t\t\t\"_width\": 4," + nl + "\t\t\t\t\t\"_length\": 4," + nl +
                                 "\t\t\t\t\t\"_spacing\": 2," + nl + "\t\t\t\t\t\"_nodes\": " + stale + nl +
                                 "\t\t\t\t}" + nl + "\t\t\t]" + nl + "\t\t}";
        hands.push_back({"tabs and CRLF", Room(grid, nl, in), "\"_nodes\": " + stale, "\"_nodes\": @NODES@",
                         "\t\t\t\t\t\t", "\t\t\t\t\t", nl});
    }
    {
        // The compact hand style: the grid's object and its entry on one line each, no nodes member yet.
        const std::string in = "  ", nl = "\n";
        const std::string grid = "    {\"name\": \"Grid\", \"components\": [{\"type\": \"AINodeMap\", \"_width\": 4, "
                                 "\"_length\": 4, \"_spacing\": 2}]}";
        hands.push_back({"one-line entry", Room(grid, nl, in), "\"_spacing\": 2}]}",
                         "\"_spacing\": 2, \"_nodes\": @NODES@}]}", "      ", "    ", nl});
    }
    {
        // One space a level, an entry a member a line without nodes: they follow its last member.
        const std::string in = " ", nl = "\n";
        const std::string grid = "  {" + nl + "   \"name\": \"Grid\"," + nl + "   \"components\": [" + nl + "    {" +
                                 nl + "     \"type\": \"AINodeMap\"," + nl + "     \"_width\": 4," + nl +
                                 "     \"_length\": 4," + nl + "     \"_spacing\": 2" + nl + "    }" + nl + "   ]" +
                                 nl + "  }";
        hands.push_back({"one space", Room(grid, nl, in), "\"_spacing\": 2" + nl,
                         "\"_spacing\": 2," + nl + "     \"_nodes\": @NODES@" + nl, "      ", "     ", nl});
    }
    return hands;
}

TEST_F(BakeInPlaceTest, EachHandKeepsEveryByteButTheNodesAndABakeOfTheBakedFileChangesNothing) {
    for (const Hand& hand : Hands()) {
        SCOPED_TRACE(hand.name);
        ASSERT_NE(hand.text.find(hand.before), std::string::npos);
        WriteFile(scene("Room"), hand.text);
        ASSERT_EQ(BakeJob::Run("Room"), 0);
        const AINodeMap* map = AINodeMap::instance();
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->nodes().size(), 15u);  // the pillar's cell holds none

        const std::string baked = ReadFile(scene("Room"));
        const std::string nodes = NodesText(baked);
        ASSERT_FALSE(nodes.empty());
        EXPECT_EQ(baked, ReplaceAll(hand.text, hand.before, ReplaceAll(hand.after, "@NODES@", nodes)));

        // One node a line at the level below its key, the closing bracket at the key's own.
        const std::vector<std::string> lines = Lines(nodes, hand.newline);
        ASSERT_EQ(lines.size(), 15u + 2);
        EXPECT_EQ(lines.front(), "[");
        EXPECT_EQ(lines.back(), hand.closeIndent + "]");
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(hand.nodeIndent + "{\"index\":", 0), 0u) << lines[i];
            EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos);
        }
        EXPECT_EQ(nlohmann::json::parse(nodes).size(), 15u);

        ASSERT_EQ(BakeJob::Run("Room"), 0);
        EXPECT_EQ(ReadFile(scene("Room")), baked);
        Restart();
        Engine::Resources::SetRoot(assets);
    }
}

// The writer on its own: a changed number takes the place of the old one's text, a record the entry lacks is added
// on one line after its last member, and a field the type does not have leaves the file untouched.
TEST_F(BakeInPlaceTest, AChangedValueReplacesOnlyItsOwnTextAndAFailedWriteChangesNothing) {
    const std::string text = "{\"objects\": [\n"
                             "  {\"name\": \"Level\", \"children\": [\n"
                             "    {\"name\": \"Grid\", \"components\": [{\"type\": \"AINodeMap\", \"_width\": 4,  "
                             "\"_length\": 4, \"_spacing\": 2}]}\n"
                             "  ]}\n"
                             "]}\n";
    WriteFile(scene("Plain"), text);
    Engine::SceneManager::LoadScene("Plain");
    Step();
    AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    map->width(12);
    map->origin({-4, 0, 1.5f});
    std::string error;
    ASSERT_TRUE(Engine::SceneFileWriter::WriteFields("Plain", "Level/Grid", *map, {"_width", "_origin"}, error))
        << error;
    EXPECT_EQ(ReadFile(scene("Plain")),
              ReplaceAll(ReplaceAll(text, "\"_width\": 4,", "\"_width\": 12,"), "\"_spacing\": 2}",
                         "\"_spacing\": 2, \"_origin\": {\"x\": -4, \"y\": 0, \"z\": 1.5}}"));

    const std::string written = ReadFile(scene("Plain"));
    map->width(7);
    EXPECT_FALSE(Engine::SceneFileWriter::WriteFields("Plain", "Level/Grid", *map, {"_width", "_noSuchField"}, error));
    EXPECT_NE(error.find("_noSuchField"), std::string::npos) << error;
    EXPECT_FALSE(Engine::SceneFileWriter::WriteFields("Plain", "Level/Nowhere", *map, {"_width"}, error));
    EXPECT_EQ(ReadFile(scene("Plain")), written);
}

// A copy of a real level in a folder of its own: its baked grid is current, so a bake leaves it as it is; with a
// narrower grid set in the file, only the nodes' text changes.
TEST_F(BakeInPlaceTest, ARealLevelIsLeftByteForByteAndAChangedGridRewritesOnlyItsNodes) {
    const std::filesystem::path source = RunnerOptions::DefaultAssetsFolder();
    std::filesystem::copy(source / "Resources", assets / "Resources", std::filesystem::copy_options::recursive);
    const std::string original = ReadFile(source / "Scenes" / "MP01.json");
    ASSERT_FALSE(original.empty());
    WriteFile(scene("MP01"), original);

    ASSERT_EQ(BakeJob::Run("MP01"), 0);
    EXPECT_EQ(ReadFile(scene("MP01")), original) << "MP01's stored grid is not what a bake makes of the level";

    const std::string wide = "\"_width\": 13,";
    ASSERT_NE(original.find(wide), std::string::npos);
    const std::string narrowed = ReplaceAll(original, wide, "\"_width\": 9,");
    WriteFile(scene("MP01"), narrowed);
    Restart();
    Engine::Resources::SetRoot(assets);
    ASSERT_EQ(BakeJob::Run("MP01"), 0);
    const std::string rebaked = ReadFile(scene("MP01"));
    const std::string oldNodes = NodesText(narrowed), newNodes = NodesText(rebaked);
    ASSERT_FALSE(newNodes.empty());
    EXPECT_NE(newNodes, oldNodes);
    EXPECT_EQ(rebaked, ReplaceAll(narrowed, oldNodes, newNodes));
    // Every node lies on the narrower grid: cells 0 to 8 along x, 2 m apart from the origin.
    for (const auto& node : nlohmann::json::parse(newNodes)) EXPECT_LE(node["position"]["x"].get<float>(), 16.0f);
    EXPECT_LT(nlohmann::json::parse(newNodes).size(), nlohmann::json::parse(oldNodes).size());
}

}  // namespace
