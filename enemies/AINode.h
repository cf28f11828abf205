// AINode: one node of the level's navigation grid, shared by the map with the brains, paths and doors that use it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {
class TypeInfo;
}

// Held by std::shared_ptr: the map owns its nodes, and whoever keeps one (a brain's current node, a door's blocked
// node, an actor's closest node) writes `numOccupants` and `closed` through it. A new bake makes new nodes, so one
// kept from an earlier bake is stale: it still reads, but the map no longer holds it.
struct AINode {
    // Grid nodes: x + z * width. Hand-placed nodes: -2, -3, ... in bake order. -1 is never a node.
    std::int32_t index = -1;
    Engine::Vector3 position{0, 0, 0};  // grid nodes lie at the height of the grid's origin
    std::int32_t numOccupants = 0;      // brains holding this node as their current one; run time only
    std::vector<std::int32_t> visibleNodes;  // grid nodes seen from this node; never itself, never a hand-placed node
    std::vector<std::int32_t> neighbours;    // nodes a straight step reaches
    std::vector<Engine::Vector3> samplePositions;  // the bake's fine visibility points; the first is the test point
    bool closed = false;                           // something in the level blocks the node
    bool highCeiling = true;                       // no ceiling within 3 m above the test point

    AINode() = default;
    AINode(std::int32_t nodeIndex, const Engine::Vector3& nodePosition) : index(nodeIndex), position(nodePosition) {}

    static const Engine::TypeInfo& Type();
};
