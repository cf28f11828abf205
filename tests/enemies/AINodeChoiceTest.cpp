// The end of a brain's node choice: which neighbours may be chosen, the ranked draw, and the enemy layer numbers.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "NavigationFixture.h"
#include "enemies/AINodeChoice.h"
#include "engine/core/Layers.h"

using NavigationTesting::GridSpec;
using NavigationTesting::NavigationTest;

namespace {

class AINodeChoiceTest : public NavigationTest {};

TEST_F(AINodeChoiceTest, CandidatesAreTheOpenNeighboursTheMapHoldsWithHeadRoomWhenAsked) {
    GridSpec spec = GridSpec::Open(3, 3);
    spec.Find(1)->closed = true;
    spec.Find(5)->highCeiling = false;
    AINodeMap* map = Load(spec);
    AINode& middle = *map->GetNode(4);
    middle.neighbours.push_back(12);  // not a node of the map
    auto indices = [](const std::vector<std::shared_ptr<AINode>>& nodes) {
        std::vector<int> out;
        for (const auto& n : nodes) out.push_back(n->index);
        return out;
    };
    EXPECT_EQ(indices(AINodeChoice::Candidates(*map, middle, false)), (std::vector<int>{0, 3, 6, 7, 2, 5, 8}));
    EXPECT_EQ(indices(AINodeChoice::Candidates(*map, middle, true)), (std::vector<int>{0, 3, 6, 7, 2, 8}));

    // Every neighbour closed: nothing to choose, so the brain gives its node up.
    for (const int k : middle.neighbours)
        if (auto n = map->GetNode(k)) n->closed = true;
    auto none = AINodeChoice::Candidates(*map, middle, false);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(AINodeChoice::Choose({}, 0.25f), nullptr);
}

TEST_F(AINodeChoiceTest, TheDrawTakesARankNearTheTopAndNeverPastTheLast) {
    struct Case {
        int count;
        float randomness;
        std::array<bool, 9> reachable;  // ranks the draw may give
    };
    const Case cases[] = {
        {2, 0.25f, {true}},                     // r in [0, 0.5]: 0.5 rounds to 0
        {4, 0.25f, {true, true}},               // r in [0, 1]
        {8, 0.25f, {true, true, true}},         // r in [0, 2]
        {4, 1.0f, {true, true, true, true}},    // r up to 4 would index past the last: stays at 3
        {3, 0.99f, {true, true, true}},
        {5, -1.0f, {true}},
        {5, std::numeric_limits<float>::quiet_NaN(), {true}},
        {0, 0.25f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " at " << c.randomness);
        std::array<int, 9> seen{};
        for (int i = 0; i < 2000; ++i) {
            const int rank = AINodeChoice::DrawRank(c.count, c.randomness);
            if (c.count == 0) {
                ASSERT_EQ(rank, -1);
                continue;
            }
            ASSERT_GE(rank, 0);
            ASSERT_LT(rank, c.count);
            ++seen[rank];
        }
        for (int r = 0; r < 9; ++r) EXPECT_EQ(seen[r] > 0, c.reachable[r]) << "rank " << r;
    }
}

TEST_F(AINodeChoiceTest, TheBestScoredCandidateWinsWithoutRandomness) {
    AINodeMap* map = Load(GridSpec::Open(2, 2));
    std::vector<AINodeChoice::Candidate> candidates{{map->GetNode(0), 1.5f}, {map->GetNode(1), 6},
                                                    {map->GetNode(2), -100}, {map->GetNode(3), 5.9f}};
    EXPECT_EQ(AINodeChoice::Choose(candidates, 0), map->GetNode(1));
    // Randomness 1 over four candidates can reach any of them, the last included, but never beyond.
    for (int i = 0; i < 200; ++i) EXPECT_NE(AINodeChoice::Choose(candidates, 1), nullptr);
}

TEST_F(AINodeChoiceTest, TheEnemyLayersAreNamedInTheLayerTable) {
    EXPECT_EQ(Engine::Layers::LayerToName(LayerPresets::EnemyDeployingLayer), "World");
    EXPECT_EQ(Engine::Layers::LayerToName(LayerPresets::EnemyUndeployedLayer), "Monster");
}

}  // namespace
