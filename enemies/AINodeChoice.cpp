// The node choice's candidates and its draw among the ranked candidates.
#include "enemies/AINodeChoice.h"

#include <algorithm>
#include <cmath>

#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "engine/core/Random.h"

std::vector<std::shared_ptr<AINode>> AINodeChoice::Candidates(const AINodeMap& map, const AINode& current,
                                                              bool highCeilingOnly) {
    std::vector<std::shared_ptr<AINode>> found;
    for (const std::int32_t k : current.neighbours) {
        std::shared_ptr<AINode> node = map.GetNode(k);
        if (!node || node->closed || (highCeilingOnly && !node->highCeiling)) continue;
        found.push_back(std::move(node));
    }
    return found;
}

int AINodeChoice::DrawRank(int count, float randomness) {
    if (count <= 0) return -1;
    const float r = Engine::Random::Range(0.0f, static_cast<float>(count) * randomness);
    const float rounded = std::nearbyint(r);
    // A randomness near 1 (or above) could round to the count itself; the draw stays on the last candidate.
    if (!(rounded > 0)) return 0;
    if (rounded >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(rounded);
}

std::shared_ptr<AINode> AINodeChoice::Choose(std::vector<Candidate> candidates, float randomness) {
    if (candidates.empty()) return nullptr;
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return candidates[DrawRank(static_cast<int>(candidates.size()), randomness)].node;
}
