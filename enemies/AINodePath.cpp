// The cost-to-goal field's construction (whole rounds of relaxation from the end node) and its downhill queries.
#include "enemies/AINodePath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "framework/DebugUtils.h"

namespace {

constexpr std::int32_t MaxCost = std::numeric_limits<std::int32_t>::max();

// A step's cost in tenths of a metre, rounded on its own with exact halves to the even integer; a step too long to
// count (between markers placed absurdly far apart) costs the most a step can.
std::int32_t StepCost(const AINode& a, const AINode& b) {
    const double tenths = std::nearbyint(static_cast<double>(Engine::Distance(a.position, b.position) * 10.0f));
    return tenths < static_cast<double>(MaxCost) ? static_cast<std::int32_t>(tenths) : MaxCost;
}

}  // namespace

template <class Values>
auto* AINodePath::NodeValues::At(Values& values, std::int32_t index) {
    using Pointer = decltype(values.grid.data());
    if (index >= 0) return static_cast<std::size_t>(index) < values.grid.size() ? &values.grid[index] : Pointer{};
    if (index == -1) return Pointer{};
    const auto slot = static_cast<std::size_t>(-2 - static_cast<std::int64_t>(index));
    return slot < values.handPlaced.size() ? &values.handPlaced[slot] : Pointer{};
}

std::int32_t* AINodePath::NodeValues::Slot(std::int32_t index) {
    return At(*this, index);
}

const std::int32_t* AINodePath::NodeValues::Find(std::int32_t index) const {
    const std::int32_t* slot = At(*this, index);
    return slot && *slot >= 0 ? slot : nullptr;
}

AINodePath::AINodePath(const std::shared_ptr<AINode>& endNode, bool ignoreClosedNodes) {
    const AINodeMap* map = AINodeMap::instance();
    if (!endNode || !map) {
        DebugUtils::LogWarning("AINodePath: ", endNode ? "no navigation grid" : "no end node",
                               "; the path is empty");
        return;
    }
    if (!map->_nodeDictionary.built) map->GenerateDictionary();
    _nodeValues.grid.assign(map->_nodeDictionary.grid.size(), -1);
    _nodeValues.handPlaced.assign(map->_nodeDictionary.handPlaced.size(), -1);
    std::int32_t* end = _nodeValues.Slot(endNode->index);
    if (!end) {
        DebugUtils::LogWarning("AINodePath: the end node ", endNode->index, " is not a node of the grid");
        return;
    }
    *end = 0;
    _nodeValues.count = 1;
    std::vector<const AINode*> open{endNode.get()};
    std::vector<const AINode*> next;
    int budget = MaxRounds;
    // No priority queue: each round relaxes every node improved in the round before, so a node may be queued
    // several times; on a grid of a few thousand nodes that settles in a few dozen rounds.
    while (budget >= 1 && !open.empty()) {
        next.clear();
        for (const AINode* n : open) {
            if (n->closed && !ignoreClosedNodes) continue;
            const std::int32_t cost = *_nodeValues.Find(n->index);
            for (const std::int32_t k : n->neighbours) {
                const AINode* neighbour = map->FindNode(k);
                if (!neighbour || (neighbour->closed && !ignoreClosedNodes)) continue;
                std::int32_t* slot = _nodeValues.Slot(k);
                if (!slot) continue;
                const std::int64_t sum = std::int64_t{cost} + StepCost(*n, *neighbour);
                const auto candidate = static_cast<std::int32_t>(std::min<std::int64_t>(sum, MaxCost));
                if (*slot >= 0 && candidate >= *slot) continue;
                if (*slot < 0) ++_nodeValues.count;
                *slot = candidate;
                next.push_back(neighbour);
            }
        }
        open.swap(next);
        --budget;
    }
    if (budget == 0) DebugUtils::LogError("Probably something wrong with the pathing algorithm!");
}

const std::int32_t* AINodePath::Cost(std::int32_t index) const {
    return _nodeValues.Find(index);
}

std::optional<std::int32_t> AINodePath::GetCost(const std::shared_ptr<AINode>& node) const {
    if (!node) return std::nullopt;
    const std::int32_t* cost = Cost(node->index);
    return cost ? std::optional<std::int32_t>(*cost) : std::nullopt;
}

template <class Sees>
AINode* AINodePath::BestLowerNeighbour(const AINode& current, std::int32_t currentCost, const Sees& sees) const {
    const AINodeMap* map = AINodeMap::instance();
    if (!map) return nullptr;
    AINode* best = nullptr;
    std::int32_t bestCost = 0;
    for (const std::int32_t k : current.neighbours) {
        const std::int32_t* cost = Cost(k);
        if (!cost || *cost >= currentCost || (best && *cost >= bestCost)) continue;
        AINode* node = map->FindNode(k);
        // A closed or unseen candidate is passed over and leaves the best as it was.
        if (!node || node->closed || !sees(*node)) continue;
        best = node;
        bestCost = *cost;
    }
    return best;
}

std::shared_ptr<AINode> AINodePath::GetNextNode(const std::shared_ptr<AINode>& currentNode) const {
    if (!currentNode) return nullptr;
    const std::int32_t* cost = Cost(currentNode->index);
    if (!cost) return nullptr;
    const AINode* from = currentNode.get();
    const AINode* best =
        BestLowerNeighbour(*from, *cost, [from](const AINode& node) { return AINodeMap::CanSee(from, &node); });
    return best ? AINodeMap::instance()->GetNode(best->index) : nullptr;
}

std::shared_ptr<AINode> AINodePath::GetBestVisibleTargetNode(const std::shared_ptr<AINode>& fromNode) const {
    const AINodeMap* map = AINodeMap::instance();
    if (!fromNode || !map || !Cost(fromNode->index)) return nullptr;
    // Visibility is always judged from the starting node, not from the node the walk has reached: its visible
    // list is marked once, so each step's test is a look-up rather than a scan of the list.
    const int cells = map->GridSizeValid() ? map->width() * map->length() : 0;
    std::vector<std::uint64_t> seen((static_cast<std::size_t>(cells) + 63) / 64);
    for (const std::int32_t k : fromNode->visibleNodes)
        if (k >= 0 && k < cells) seen[k / 64] |= std::uint64_t{1} << (k % 64);
    const auto sees = [&seen, cells](const AINode& node) {
        return node.index >= 0 && node.index < cells && (seen[node.index / 64] >> (node.index % 64) & 1u);
    };
    constexpr int MaxSteps = 10'000;
    const AINode* current = fromNode.get();
    for (int step = 0; step < MaxSteps; ++step) {
        const AINode* best = BestLowerNeighbour(*current, *Cost(current->index), sees);
        if (!best) break;
        // Development views draw a magenta line from current to best here; the headless build draws nothing.
        current = best;
    }
    return current == fromNode.get() ? fromNode : map->GetNode(current->index);
}
