// AINodePath: the integer cost-to-goal field over the navigation grid toward one end node, with the downhill step
// and the farthest downhill node still in sight.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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
    // How many nodes have a cost.
    std::size_t size() const { return _nodeValues.count; }

private:
    const std::int32_t* Cost(std::int32_t index) const;
    // The lower neighbour of `current` with the lowest cost that is open and passes `sees`.
    template <class Sees>
    AINode* BestLowerNeighbour(const AINode& current, std::int32_t currentCost, const Sees& sees) const;

    // Node index -> cost, -1 for none; the end node has 0. Grid nodes by index, hand-placed nodes by -2 - index,
    // each sized to the grid the path was built on.
    struct NodeValues {
        std::vector<std::int32_t> grid;
        std::vector<std::int32_t> handPlaced;
        std::size_t count = 0;

        // The storage of an index the grid can hold, whether it has a cost or not; null for any other index.
        std::int32_t* Slot(std::int32_t index);
        // The cost of an index; null when it has none.
        const std::int32_t* Find(std::int32_t index) const;

    private:
        template <class Values>
        static auto* At(Values& values, std::int32_t index);
    };
    NodeValues _nodeValues;
};
