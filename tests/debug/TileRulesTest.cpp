// The tile-map rule matcher on small hand-made maps: the offsets read, the turned and flipped variants tried, the
// reported rotation and the priority order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "debug/TMXImporterRules.h"

namespace {

using Rule = TMXImporterRules::Rule;
using Rotation = Rule::RotationType;

// A map of named cells; every other cell is empty. Each read is recorded.
struct Map {
    std::map<std::pair<int, int>, std::vector<std::string>> cells;
    mutable std::vector<std::pair<int, int>> reads;

    TMXImporterRules::MapFunction Function() const {
        return [this](int x, int y) {
            reads.emplace_back(x, y);
            const auto found = cells.find({x, y});
            return found == cells.end() ? std::vector<std::string>{} : found->second;
        };
    }
};

Rule MakeRule(std::string name, Rotation rotation, int priority, std::vector<TMXImporterRules::Requirement> needs) {
    Rule rule;
    rule.ruleName = std::move(name);
    rule.rotationRule = rotation;
    rule.priority = priority;
    rule.requirements = std::move(needs);
    return rule;
}

TMXImporterRules::Requirement Need(int x, int y, std::vector<std::string> tiles) {
    TMXImporterRules::Requirement r;
    r.offsetX = x;
    r.offsetY = y;
    r.requiredTiles = std::move(tiles);
    return r;
}

TEST(TileRules, ARuleWithoutRequirementsMatchesEveryCellUnturned) {
    TMXImporterRules rules;
    rules.rules = {MakeRule("any", Rotation::RotateAll, 0, {})};
    Map map;
    float rotation = -1;
    ASSERT_NE(rules.GetMatchingRule(map.Function(), 7, -3, rotation), nullptr);
    EXPECT_EQ(rotation, 0);
}

TEST(TileRules, EdgeCellsSitHalfACellOverAndRoundHalvesToEven) {
    struct Case {
        int x, offset, readX;
    };
    const Case cases[] = {{3, 0, 4}, {4, 0, 4}, {3, 1, 4}, {3, -1, 3}, {5, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " offset " << c.offset);
        Rule rule = MakeRule("edge", Rotation::NoRotation, 0, {Need(c.offset, 0, {"wall"})});
        Map map;
        rule.IsMatching(map.Function(), c.x, 0, 0, true, false);
        ASSERT_EQ(map.reads.size(), 1u);
        EXPECT_EQ(map.reads[0].first, c.readX);
    }
}

TEST(TileRules, ATurnedVariantReportsItsQuarterTurnsUnlessOnlyTheRuleTurns) {
    Map map;
    map.cells[{5, 4}] = {"wall"};  // below the tested cell (5, 5)
    for (const auto& [type, degrees] : {std::pair{Rotation::RotateAll, 90.0f}, {Rotation::RotateRuleOnly, 0.0f}}) {
        SCOPED_TRACE(static_cast<int>(type));
        TMXImporterRules rules;
        rules.placeOnEdges = false;
        rules.rules = {MakeRule("side", type, 0, {Need(1, 0, {"wall"})})};
        float rotation = -1;
        ASSERT_NE(rules.GetMatchingRule(map.Function(), 5, 5, rotation), nullptr);
        EXPECT_EQ(rotation, degrees);
    }
    TMXImporterRules unturned;
    unturned.placeOnEdges = false;
    unturned.rules = {MakeRule("side", Rotation::NoRotation, 0, {Need(1, 0, {"wall"})})};
    float rotation = -1;
    EXPECT_EQ(unturned.GetMatchingRule(map.Function(), 5, 5, rotation), nullptr);
    EXPECT_EQ(rotation, 0);
}

TEST(TileRules, TwiceTurningTriesZeroAndNinetyDegreesOnly) {
    // The only wall lies where the half turn would look: (-1, 0) from the cell.
    Map map;
    map.cells[{4, 5}] = {"wall"};
    TMXImporterRules rules;
    rules.placeOnEdges = false;
    rules.rules = {MakeRule("twice", Rotation::RotateTwice, 0, {Need(1, 0, {"wall"})})};
    float rotation = 0;
    EXPECT_EQ(rules.GetMatchingRule(map.Function(), 5, 5, rotation), nullptr);
    EXPECT_EQ(map.reads, (std::vector<std::pair<int, int>>{{6, 5}, {5, 4}}));
}

TEST(TileRules, TheFlippedVariantsMirrorXAtTheHalfTurnAndYAtTheThreeQuarterTurn) {
    // Offset (1, 2): r = 2 turns it to (-1, -2), the flip makes (1, -2); r = 3 gives (-2, 1), flipped (-2, -1).
    struct Case {
        int r;
        bool flip;
        std::pair<int, int> read;
    };
    const Case cases[] = {{2, false, {-1, -2}}, {2, true, {1, -2}}, {3, false, {-2, 1}}, {3, true, {-2, -1}},
                          {1, true, {2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " flip " << c.flip);
        Map map;
        MakeRule("flip", Rotation::RotateAndFlip, 0, {Need(1, 2, {"x"})})
            .IsMatching(map.Function(), 0, 0, c.r, false, c.flip);
        ASSERT_EQ(map.reads.size(), 1u);
        EXPECT_EQ(map.reads[0], c.read);
    }
    Map map;
    map.cells[{1, -2}] = {"x"};
    TMXImporterRules rules;
    rules.placeOnEdges = false;
    rules.rules = {MakeRule("flip", Rotation::RotateAndFlip, 0, {Need(1, 2, {"x"})})};
    float rotation = 0;
    ASSERT_NE(rules.GetMatchingRule(map.Function(), 0, 0, rotation), nullptr);
    EXPECT_EQ(rotation, 180) << "matched as the flipped half turn";
}

TEST(TileRules, HigherPriorityWinsWhateverTheAssetOrderAndEqualOnesKeepIt) {
    Map map;
    for (const bool highFirst : {false, true}) {
        SCOPED_TRACE(highFirst);
        TMXImporterRules rules;
        Rule low = MakeRule("low", Rotation::NoRotation, 2, {});
        Rule high = MakeRule("high", Rotation::NoRotation, 5, {});
        rules.rules = highFirst ? std::vector<Rule>{high, low} : std::vector<Rule>{low, high};
        float rotation = 0;
        const Rule* found = rules.GetMatchingRule(map.Function(), 0, 0, rotation);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->ruleName, "high");
    }
    TMXImporterRules equal;
    equal.rules = {MakeRule("first", Rotation::NoRotation, 1, {}), MakeRule("second", Rotation::NoRotation, 1, {})};
    float rotation = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(equal.GetMatchingRule(map.Function(), 0, 0, rotation)->ruleName, "first");
}

TEST(TileRules, TransformOffsetTurnsByQuarterTurnsAndLeavesOtherDirections) {
    const std::pair<int, int> expected[] = {{2, 3}, {3, -2}, {-2, -3}, {-3, 2}, {2, 3}, {2, 3}};
    const int directions[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i) {
        int x = 0, y = 0;
        Rule::TransformOffset(2, 3, x, y, directions[i]);
        EXPECT_EQ(std::make_pair(x, y), expected[i]) << "direction " << directions[i];
    }
}

TEST(TileRules, AnyRequiredNameAtTheCellSatisfiesARequirementAndEveryOneMustHold) {
    Map map;
    map.cells[{1, 0}] = {"floor", "door"};
    map.cells[{0, 1}] = {"floor"};
    TMXImporterRules rules;
    rules.placeOnEdges = false;
    rules.rules = {MakeRule("door", Rotation::NoRotation, 0, {Need(1, 0, {"wall", "door"}), Need(0, 1, {"wall"})})};
    float rotation = 0;
    EXPECT_EQ(rules.GetMatchingTiles(map.Function(), 0, 0, rotation).size(), 0u);
    map.cells[{0, 1}] = {"wall"};
    EXPECT_NE(rules.GetMatchingRule(map.Function(), 0, 0, rotation), nullptr);
}

}  // namespace
