// The grid's level-file form: a baked grid written and read back whole, and damaged or hostile texts refused.
#include <gtest/gtest.h>

#include <string>

#include "NavigationFixture.h"

using Engine::Vector3;
using NavigationTesting::GridSpec;
using NavigationTesting::NavigationTest;

namespace {

// Checks that writing a baked grid as JSON and reading it back keeps what the level file has to
// carry, and that a text with one fault is turned down. The first test bakes a small room,
// restarts, reads the text into a fresh map and compares the nodes pair by pair. The second feeds
// a sparse text with unknown members to see what is skipped and what is defaulted. The third
// damages one valid text in many ways, and each refusal must log one error and leave the loaded
// map untouched.
class AINodeMapDataTest : public NavigationTest {};

TEST_F(AINodeMapDataTest, ABakedGridReadsBackNodeForNode) {
    Room(4, 3, 2.5f);
    Box("pillar", {3.75f, 1.5f, 2.5f}, {0.5f, 3, 0.5f});
    // The underside is at 4 m and the ceiling cast starts at 1.5 m with a 0.6 m sphere, so it hits
    // after 1.9 m. Node 0 therefore bakes with highCeiling false, a value that differs from the
    // default and so shows whether the flag is stored.
    Box("ceiling", {0, 4.5f, 0}, {2, 1, 2});
    // Fractions with no exact binary form: the position is compared with == below, so the text
    // must carry enough digits to give back the same floats.
    Marker("ledge", {1.3f, 1.7f, 2.1f});
    AINodeMap* baked = MakeMap(4, 3, 2.5f);
    baked->Bake();
    // A fresh bake leaves nodes open, so a closed one shows that the flag travels through the
    // text, while the occupants set next must not.
    baked->GetNode(1)->closed = true;
    baked->GetNode(2)->numOccupants = 3;
    const std::string text = AINodeMapData::ToJson(*baked);
    // The nodes outlive the baked map's engine: whoever holds one keeps it.
    const std::vector<AINodeMap::NodePtr> bakedNodes = baked->nodes();

    Restart();
    // Size and spacing differ from the baked 4 by 3 at 2.5 m, so the values checked below can come
    // from the text alone.
    AINodeMap* read = MakeMap(40, 40);
    ASSERT_TRUE(AINodeMapData::FromJson(text, *read));
    EXPECT_EQ(read->width(), 4);
    EXPECT_EQ(read->length(), 3);
    EXPECT_EQ(read->spacing(), 2.5f);
    ASSERT_EQ(read->nodes().size(), 4u * 3u + 1u);
    // Asserted rather than expected, because the loop indexes both lists with the same i. Pairing
    // by position also demands that reading keeps the order of the nodes, which is by column and
    // not by index.
    ASSERT_EQ(bakedNodes.size(), read->nodes().size());
    for (std::size_t i = 0; i < read->nodes().size(); ++i) {
        const AINode& a = *read->nodes()[i];
        const AINode& b = *bakedNodes[i];
        SCOPED_TRACE(b.index);
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.visibleNodes, b.visibleNodes);
        EXPECT_EQ(a.neighbours, b.neighbours);
        EXPECT_EQ(a.samplePositions, b.samplePositions);
        EXPECT_EQ(a.closed, b.closed);
        EXPECT_EQ(a.highCeiling, b.highCeiling);
        EXPECT_EQ(a.numOccupants, 0);  // run-time state is not stored
        EXPECT_NE(&a, &b);
    }
    EXPECT_FALSE(read->GetNode(0)->highCeiling);
    EXPECT_EQ(read->GetNode(-2)->position, Vector3(1.3f, 1.7f, 2.1f));
    // The look-ups work on what was read.
    EXPECT_EQ(read->GetClosestNode({5.1f, 0, 2.4f})->index, 2 + 1 * 4);
    // Writing the read map again must give the same text to the character, which also covers
    // member order and number format.
    EXPECT_EQ(AINodeMapData::ToJson(*read), text);
}

TEST_F(AINodeMapDataTest, UnknownMembersAndWhitespaceAreIgnored) {
    AINodeMap* map = MakeMap(1, 1);
    // Index 1 is valid only because the text's width of 2 replaces the map's 1. The unknown
    // members hold nested arrays, objects, an exponent and escapes, so skipping a value still has
    // to parse it.
    const std::string text = " {\"comment\": [\"baked\", {\"by\": null}, 1.5e3, true], \"_width\" : 2, \"_length\":1,"
                             "\n\"_nodes\": [ {\"index\": 1, \"position\": {\"x\": 3, \"w\": 1}, \"numOccupants\": 4,"
                             " \"neighbours\": [], \"extra\": \"\\u00e9\\n\"} ] }\n";
    ASSERT_TRUE(AINodeMapData::FromJson(text, *map));
    EXPECT_EQ(map->width(), 2);
    // The text names no spacing, and 3 is still what the map reports.
    EXPECT_EQ(map->spacing(), 3);
    ASSERT_EQ(map->nodes().size(), 1u);
    // The position gives x alone: y and z read as 0 and the unknown w is dropped.
    EXPECT_EQ(map->GetNode(1)->position, Vector3(3, 0, 0));
    EXPECT_EQ(map->GetNode(1)->numOccupants, 0);
    // A node that leaves out highCeiling counts as having head room.
    EXPECT_TRUE(map->GetNode(1)->highCeiling);
}

TEST_F(AINodeMapDataTest, DamagedOrHostileTextsAreRefusedWholeAndLeaveTheMapAsItWas) {
    // Two grid nodes and a hand-placed one, in the form each case then damages.
    const std::string node0 = R"({"index":0,"position":{"x":0,"y":0,"z":0},"visibleNodes":[1],"neighbours":[1,-2]})";
    const std::string node1 = R"({"index":1,"position":{"x":3,"y":0,"z":0},"visibleNodes":[0],"neighbours":[0]})";
    const std::string hand = R"({"index":-2,"position":{"x":1,"y":2,"z":0},"visibleNodes":[0],"neighbours":[0]})";
    auto grid = [&](const std::string& head, const std::string& nodes) {
        return "{" + head + ",\"_nodes\":[" + nodes + "]}";
    };
    const std::string head = R"("_width":2,"_length":1,"_spacing":3)";
    // Accepted as it stands at the end of the test, so a refused case can be put down to its own
    // damage.
    const std::string good = grid(head, node0 + "," + node1 + "," + hand);
    // Forty arrays are opened and none closed. The expected reason is the depth, not the missing
    // end, so the limit must stop the reader before it runs out of text.
    std::string deep = "{\"x\":";
    for (int i = 0; i < 40; ++i) deep += "[";
    struct Case {
        const char* name;
        const char* reason;  // part of the logged error
        std::string text;
    };
    // Cutting three characters removes the last node's brace too, hence the complaint about ',' or
    // '}'. Node 0 seeing 1 fails although 1 fits the width of 2: references are checked against
    // the nodes listed, not the index range. A hand-placed node may be a neighbour, as -2 is in
    // node0, but may not be seen.
    const Case cases[] = {
        {"empty text", "an object expected", ""},
        {"not an object", "an object expected", "[1,2]"},
        {"cut short", "',' or '}' expected", good.substr(0, good.size() - 3)},
        {"text after the object", "text after the grid's object", good + " {}"},
        {"missing comma", "',' or ']' expected", grid(head, node0 + node1)},
        {"trailing comma", "an object expected", grid(head, node0 + ",")},
        {"width 0", "a grid of 0 by 1 cells", grid(R"("_width":0,"_length":1)", node0)},
        {"width too large", "a grid of 5000 by 1", grid(R"("_width":5000,"_length":1)", "")},
        {"negative length", "2 by -3", grid(R"("_width":2,"_length":-3)", "")},
        {"spacing 0", "the spacing must be above 0", grid(R"("_width":2,"_length":1,"_spacing":0)", node0)},
        {"width not whole", "a whole number expected", grid(R"("_width":2.5,"_length":1)", node0)},
        {"number too large", "a number out of range", grid(R"("_width":2,"_length":1,"_spacing":1e999)", node0)},
        {"index -1", "node index -1 is out of range", grid(head, R"({"index":-1,"position":{"x":0,"y":0,"z":0}})")},
        {"index past the grid", "node index 2 is out of range", grid(head, R"({"index":2,"position":{"x":0,"y":0,"z":0}})")},
        {"index twice", "node index 0 appears twice", grid(head, node0 + "," + node0)},
        {"node without an index", "a node without an index", grid(head, R"({"position":{"x":0,"y":0,"z":0}})")},
        {"node without a position", "node 0 has no position", grid(head, R"({"index":0})")},
        {"sees an unknown node", "node 0 sees 1,", grid(head, R"({"index":0,"position":{"x":0,"y":0,"z":0},"visibleNodes":[1]})")},
        {"sees itself", "node 0 sees 0,", grid(head, R"({"index":0,"position":{"x":0,"y":0,"z":0},"visibleNodes":[0]})")},
        {"sees a hand-placed node", "node -3 sees -2,", grid(head, node0 + "," + node1 + "," + hand +
                                                   R"(,{"index":-3,"position":{"x":1,"y":0,"z":0},"visibleNodes":[-2]})")},
        {"unknown neighbour", "node 0 has 7 as a neighbour",
         grid(head, R"({"index":0,"position":{"x":0,"y":0,"z":0},"neighbours":[7]})")},
        {"too many sample points", "an array is longer than 5",
         grid(head, R"({"index":0,"position":{"x":0,"y":0,"z":0},"samplePositions":[{},{},{},{},{},{}]})")},
        {"a string for a number", "a number expected", grid(R"("_width":"2","_length":1)", "")},
        {"a control character in a string", "a control character inside a string", "{\"_wi\x01th\":2}"},
        {"bad escape", "an unknown escape", R"({"\q":1})"},
        {"nested too deep", "values nested too deep", deep},
        {"bare word", "an object expected", grid(head, "nodes")},
        {"leading plus", "a number expected", grid(R"("_width":+2,"_length":1)", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The map starts with nine nodes and width 3, so a text applied in part, with its width of
        // 2 for example, would show.
        AINodeMap* map = Load(GridSpec::Open(3, 3));
        const auto before = map->GetNode(4);
        // Counted before the read, so that exactly one new error is demanded whatever was logged
        // earlier.
        const int errors = log().Count(Engine::LogLevel::Error);
        EXPECT_FALSE(AINodeMapData::FromJson(c.text, *map, "E1M1"));
        EXPECT_EQ(log().Count(Engine::LogLevel::Error), errors + 1);
        EXPECT_TRUE(log().Contains(c.reason, Engine::LogLevel::Error));
        EXPECT_TRUE(log().Contains("E1M1", Engine::LogLevel::Error));
        EXPECT_EQ(map->width(), 3);
        EXPECT_EQ(map->nodes().size(), 9u);
        // Compares pointers: the very same node must still be in place, not an equal copy.
        EXPECT_EQ(map->GetNode(4), before);
    }
    // The undamaged form is accepted.
    Restart();
    AINodeMap* map = MakeMap(3, 3);
    EXPECT_TRUE(AINodeMapData::FromJson(good, *map));
    EXPECT_EQ(map->GetNode(-2)->neighbours, (std::vector<std::int32_t>{0}));
}

}  // namespace
