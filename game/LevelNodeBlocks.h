// LevelNodeBlocks: the navigation grid nodes that shut doors and standing walls close, kept where the grid reads them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/math/Math.h"

struct AINode;

// Level objects never touch a node's own flag: they ask here, which records what they asked for and hands it to the
// grid when one is installed. The grid installs itself while it exists and reads IsClosed when it plans.
class LevelNodeBlocks {
public:
    using Node = std::shared_ptr<AINode>;
    struct Grid {
        std::function<Node(const Engine::Vector3&)> closestNode;  // null when no node is near enough
        std::function<void(AINode&, bool closed)> setClosed;       // the node's own closed flag
    };

    // Replaces the grid installed before; the records kept so far are handed to the new one.
    static void InstallGrid(Grid grid);
    static void RemoveGrid();
    static bool hasGrid();

    // The node closest to a point; null without a grid.
    static Node ClosestNode(const Engine::Vector3& position);
    // Records the state and tells the grid. A null node does nothing.
    static void SetClosed(const Node& node, bool closed);
    // What level objects last asked for the node; false for a node nobody closed.
    static bool IsClosed(const AINode* node);
    // Nodes closed now, of those still alive.
    static std::size_t closedCount();
    // Forgets every record and the grid (a new engine, or a level without a grid).
    static void Clear();
};
