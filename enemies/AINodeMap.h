// AINodeMap: the level's navigation grid: its nodes, the look-ups by index, cell and position, the closest-node
// search, the precomputed visibility questions, and the bake that builds it all from the level's colliders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enemies/AINode.h"
#include "engine/math/Math.h"
#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class AINodeMapData;
class AINodePath;
class BakeOccluders;

// One per level. The level editor bakes it; during play it makes no physics queries. Brains keep occupant counts
// on its nodes and doors set their `closed` flags; on a level restart the map puts every node's `closed` flag back
// to what it was when the level had started (at the end of its first frame), so a door that closed a node at the
// start and opened it during play blocks it again.
class AINodeMap : public SingletonBehaviour<AINodeMap> {
public:
    using NodePtr = std::shared_ptr<AINode>;

    // The largest number of columns or rows a grid may have; larger sizes (from a damaged level) bake nothing and
    // answer no look-up.
    static constexpr int MaxSide = 1024;
    // The most hand-placed nodes a bake makes; markers beyond them are left out with an error.
    static constexpr int MaxHandPlacedNodes = 4096;
    // The bake's fine visibility points of a node: its test point and four around it.
    static constexpr std::size_t MaxSamplePositions = 5;

    // None for -1 and for an index the map does not hold.
    NodePtr GetNode(int index) const;
    // None outside the grid; otherwise the node of cell (x, z), if it holds one.
    NodePtr GetNode(int x, int z) const;
    // The node of the cell the position rounds to, measured from the grid's origin; the height is ignored.
    NodePtr GetNode(const Engine::Vector3& position) const;
    // The node of the position's own cell, else the best of the first ring of cells around it that holds any
    // node; only ever a grid node. None when no node lies within max(width, length) - 1 rings.
    NodePtr GetClosestNode(const Engine::Vector3& position) const;

    // Whether b is in a's visible list; false when either is none. Not symmetric; a node never sees itself.
    static bool CanSee(const AINode* a, const AINode* b);
    static bool CanSee(const NodePtr& a, const NodePtr& b) { return CanSee(a.get(), b.get()); }
    // Whether some node is in both visible lists; whether a sees b does not count.
    bool HasSharedVisiblity(const AINode* a, const AINode* b) const;
    bool HasSharedVisiblity(const NodePtr& a, const NodePtr& b) const { return HasSharedVisiblity(a.get(), b.get()); }

    // Every node's occupant count back to 0; the match controller's level restart calls it.
    void ResetOccupants();

    // Rebuilds the grid from the World and Prop colliders and the scene's active `CustomAINode` markers. The
    // notifier, when set, hears the progress from 0 to 1. The level editor runs it; nothing calls it during play.
    void Bake(const std::function<void(float)>& progressNotifier = {});
    // On by default: the bake lets the level's box colliders answer the visibility rays they certainly block, and
    // asks the physics world only about the rest. The grid is the same either way; off, every ray is a query.
    static bool bakeBoxShortcut();
    static void bakeBoxShortcut(bool value);

    // The nodes, grid nodes by increasing x then z, then the hand-placed ones.
    const std::vector<NodePtr>& nodes() const { return _nodes; }
    int width() const { return _width; }
    int length() const { return _length; }
    float spacing() const { return _spacing; }
    // Where cell (0, 0) lies: cell (x, z) is at origin + (x * spacing, 0, z * spacing). A level file without one
    // has its grid at the world origin.
    const Engine::Vector3& origin() const { return _origin; }
    // The lattice the next bake uses; a value out of range (sides 1 to MaxSide, a positive finite spacing) is
    // refused with an error.
    void width(int value);
    void length(int value);
    void spacing(float value);
    // A position that is not finite is refused with an error.
    void origin(const Engine::Vector3& value);

    // The message every scene object receives on a level restart: the closed flags as the level started.
    void OnRestartLevel();

    // The grid as a level file holds it, checked as AINodeMapData checks its text: sides, spacing, origin, node
    // count, indices, positions and list entries. Empty when sound; otherwise the first fault.
    static std::string CheckGrid(int width, int length, float spacing, const Engine::Vector3& origin,
                                 const std::vector<NodePtr>& nodes);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    friend class AINodeMapData;
    friend class AINodePath;
    friend class AINodeChoice;

    // Index lookup without a copy of the shared pointer, for the hot loops of paths and the ring search.
    AINode* FindNode(int index) const;
    AINode* FindNode(int x, int z) const;
    int PositionToIndex(const Engine::Vector3& position) const;
    // round(value / spacing), exact halves to the even integer; false for a value that is not finite or lies
    // more than 2^30 cells away.
    bool RoundToCell(float value, int& cell) const;
    bool GridSizeValid() const;

    bool RayHitsWall(const Engine::Vector3& position, const Engine::Vector3& direction) const;
    void CreateSamplePositions(AINode& node, std::uint32_t layerMask) const;
    bool IsClearPathRaycast(const AINode* a, const AINode* b, bool fineDetail) const;
    // The fine test alone: whether some sample point of a sees some sample point of b. When it answers no and
    // `hiddenBothWays` is given, that is set when both are grid nodes and every ray was blocked by one of the
    // level's boxes that blocks it back as surely, so b cannot see a either.
    bool SamplesSeeEachOther(const AINode& a, const AINode& b, bool* hiddenBothWays = nullptr) const;
    // Whether the physics ray from p to q meets a World or Prop collider; during a bake the boxes of the level
    // answer first where they are sure (all but `hintBox`, which was asked already), and `boxBothWays` says a box
    // blocks the ray back as surely.
    bool SampleRayBlocked(const Engine::Vector3& p, const Engine::Vector3& q, std::uint32_t hintBox,
                          bool& boxBothWays) const;
    std::vector<AINode*> GetNeighbouringNodes(const AINode& node) const;
    void GenerateDictionary() const;
    void CheckClosestNode(AINode* toCheck, const Engine::Vector3& position, AINode*& closestNode,
                          float& closestNodeSqrDistance) const;
    // The cell of a node: from its index for a grid node, from its position for a hand-placed one; false when
    // the position has none.
    bool NodeCell(const AINode& node, int& x, int& z) const;
    // Takes over a grid read from a level file; the caller has checked it.
    void Replace(int width, int length, float spacing, const Engine::Vector3& origin, std::vector<NodePtr> nodes);
    // The cell coordinate of a world position along one axis, measured from the origin.
    bool CellOf(float value, float originValue, int& cell) const;

    std::vector<NodePtr> _nodes;
    std::int32_t _width = 40;   // columns (x)
    std::int32_t _length = 40;  // rows (z)
    float _spacing = 3;         // metres between neighbouring cell centres
    Engine::Vector3 _origin{0, 0, 0};  // where cell (0, 0) lies

    // The map from index to node: positions in `_nodes`, -1 for none. Grid nodes by index, hand-placed nodes by
    // -2 - index. Built on the first look-up and at the end of a bake or a load.
    struct NodeDictionary {
        bool built = false;
        std::vector<std::int32_t> grid;
        std::vector<std::int32_t> handPlaced;
    };
    mutable NodeDictionary _nodeDictionary;
    // Scratch marks of HasSharedVisiblity, one bit per grid cell.
    mutable std::vector<std::uint64_t> _sharedMarks;

    // The level's boxes while a bake runs, none otherwise.
    BakeOccluders* _occluders = nullptr;

    // Each node's closed flag at the end of the level's first frame, in `_nodes` order.
    std::vector<bool> _levelStartClosed;
    bool _levelStartRecorded = false;
};
