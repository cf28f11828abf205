// AINodePath: the integer cost-to-goal field over the navigation grid toward one end node, with the downhill step
// and the farthest downhill node still in sight.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

struct AINode;

// Reads the nodes through the level's AINodeMap, which must exist while the path is built and queried; without it
// the field is empty and every query answers none. Costs are fixed when the path is built; a node closed later
// keeps its cost, but neither query steps onto it.
class AINodePath {
public:
    // Budget of relaxation rounds; a field that needs more is kept as far as it got, with an error logged.
    static constexpr int MaxRounds = 1'000'000;

    // With ignoreClosedNodes the field crosses closed nodes like open ones. A missing end node gives an empty field.
    AINodePath(const std::shared_ptr<AINode>& endNode, bool ignoreClosedNodes);

    // The open neighbour of lowest cost below the current node's that the current node sees (the first in
    // neighbour order among equals); none when there is none or the current node has no cost.
    std::shared_ptr<AINode> GetNextNode(const std::shared_ptr<AINode>& currentNode) const;
    // Walks downhill from the node over open nodes that the starting node sees, and returns where that walk stops:
    // the starting node itself when it sees none of its lower neighbours. None when the node has no cost.
    std::shared_ptr<AINode> GetBestVisibleTargetNode(const std::shared_ptr<AINode>& fromNode) const;

    // The node's cost in tenths of a metre to the end node; none for a node the field never reached.
    std::optional<std::int32_t> GetCost(const std::shared_ptr<AINode>& node) const;
    std::size_t size() const { return _nodeValues.size(); }

private:
    const std::int32_t* Cost(std::int32_t index) const;
    // The lower neighbour of `current` with the lowest cost that is open and passes `sees`.
    template <class Sees>
    AINode* BestLowerNeighbour(const AINode& current, std::int32_t currentCost, const Sees& sees) const;

    std::unordered_map<std::int32_t, std::int32_t> _nodeValues;  // node index -> cost; the end node has 0
};
