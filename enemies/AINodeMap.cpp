// The navigation grid's look-ups, closest-node search, visibility questions, occupants and closed-flag restore.
#include "enemies/AINodeMap.h"

#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "game/LevelNodeBlocks.h"
#include "player/Actor.h"

// Holds the level's navigation nodes and answers which node has an index, lies in a cell or is
// closest to a position, and which nodes see each other. Awake checks the loaded grid with
// CheckGrid, then installs the look-ups that actors and doors use. Positions are rounded to a
// cell, the cell becomes an index, and a table built on first use turns the index into a place in
// _nodes. Closed flags are recorded once at the end of the first frame and put back on a restart;
// Replace swaps the whole grid and starts that record afresh.
const Engine::TypeInfo& AINodeMap::Type() {
    static const auto info = Engine::TypeInfo::Define<AINodeMap, Engine::Behaviour>("AINodeMap")
                                 .Field("_nodes", &AINodeMap::_nodes)
                                 .Field("_width", &AINodeMap::_width)
                                 .Field("_length", &AINodeMap::_length)
                                 .Field("_spacing", &AINodeMap::_spacing)
                                 .Field("_origin", &AINodeMap::_origin)
                                 .Message("OnRestartLevel", &AINodeMap::OnRestartLevel);
    return info;
}

void AINodeMap::Awake() {
    SingletonBehaviour::Awake();
    // A map that is not the level's instance stops here, so it neither checks its grid nor
    // installs the look-ups again.
    if (instance() != this) return;
    // The scene loader fills the fields straight from the level file, which is outside input: a grid that does not
    // hold together is dropped whole, so no look-up ever follows a bad index.
    if (const std::string fault = CheckGrid(_width, _length, _spacing, _origin, _nodes); !fault.empty()) {
        DebugUtils::LogError("AINodeMap: the level's grid on ", sceneObject(), " is refused: ", fault,
                             "; the level has no navigation nodes");
        _nodes.clear();
        // Only the values that are out of range are reset, so later divisions by the spacing and
        // the width stay valid. A width of 0 becomes 1 while a good length is kept; with no nodes
        // left, look-ups then return none.
        if (_width < 1 || _width > MaxSide) _width = 1;
        if (_length < 1 || _length > MaxSide) _length = 1;
        if (!std::isfinite(_spacing) || _spacing <= 0) _spacing = 1;
        if (!std::isfinite(_origin.x) || !std::isfinite(_origin.y) || !std::isfinite(_origin.z)) _origin = {0, 0, 0};
    }
    // Drops any table built earlier, so the next look-up builds one from the nodes as they now
    // stand.
    _nodeDictionary = {};
    ResetOccupants();
    // Actors ask whichever map is the level's at the time; without one their closest node is none.
    Actor::SetClosestNodeLookup([](const Engine::Vector3& position) -> NodePtr {
        const AINodeMap* map = instance();
        return map ? map->GetClosestNode(position) : nullptr;
    });
    // Doors and walls close and reopen nodes through the level's blocks, which hand them to the level's map.
    LevelNodeBlocks::InstallGrid({[](const Engine::Vector3& position) -> NodePtr {
                                      const AINodeMap* map = instance();
                                      return map ? map->GetClosestNode(position) : nullptr;
                                  },
                                  [](AINode& node, bool closed) { node.closed = closed; }});
}

void AINodeMap::LateUpdate() {
    // By the end of the first frame every door of the level has closed the nodes it blocks at the start.
    if (_levelStartRecorded) return;
    _levelStartRecorded = true;
    _levelStartClosed.clear();
    // Recorded by place in _nodes, not by node index, because OnRestartLevel walks the two lists
    // side by side. An empty entry is stored as open to keep them in step.
    for (const NodePtr& node : _nodes) _levelStartClosed.push_back(node && node->closed);
}

void AINodeMap::OnRestartLevel() {
    // Before the first record there is no starting state to return to, so the flags stay as they
    // are.
    if (!_levelStartRecorded) return;
    for (std::size_t i = 0; i < _nodes.size() && i < _levelStartClosed.size(); ++i)
        if (_nodes[i]) _nodes[i]->closed = _levelStartClosed[i];
}

// A brain may still hold a node when its count is cleared; AIBase::currentNode therefore checks
// for a count above 0 before it subtracts.
void AINodeMap::ResetOccupants() {
    for (const NodePtr& node : _nodes)
        if (node) node->numOccupants = 0;
}

// A refused value is logged and the old one kept, so a valid grid size cannot be made invalid
// through the setters.
void AINodeMap::width(int value) {
    if (value < 1 || value > MaxSide) {
        DebugUtils::LogError("AINodeMap: a width of ", value, " is out of range; it stays ", _width);
        return;
    }
    _width = value;
}

void AINodeMap::length(int value) {
    if (value < 1 || value > MaxSide) {
        DebugUtils::LogError("AINodeMap: a length of ", value, " is out of range; it stays ", _length);
        return;
    }
    _length = value;
}

void AINodeMap::spacing(float value) {
    // The finite test is needed beside the comparison, since NaN is not <= 0 and would otherwise
    // pass.
    if (!std::isfinite(value) || value <= 0) {
        DebugUtils::LogError("AINodeMap: a spacing of ", value, " is out of range; it stays ", _spacing);
        return;
    }
    _spacing = value;
}

void AINodeMap::origin(const Engine::Vector3& value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) {
        DebugUtils::LogError("AINodeMap: an origin of (", value.x, ", ", value.y, ", ", value.z,
                             ") is not a place; it stays");
        return;
    }
    _origin = value;
}

// Guards the methods that divide by the spacing or size a table from width times length. The
// origin is not part of the test.
bool AINodeMap::GridSizeValid() const {
    return _width >= 1 && _width <= MaxSide && _length >= 1 && _length <= MaxSide && std::isfinite(_spacing) &&
           _spacing > 0;
}

// Builds two tables from node index to place in _nodes, with -1 for no node: one for grid nodes
// and one for hand-placed ones. It is const because the tables are a cache that FindNode may have
// to fill during a look-up.
void AINodeMap::GenerateDictionary() const {
    NodeDictionary& d = _nodeDictionary;
    // Set before the size check, so that a bad size leaves empty tables and is not tried again at
    // each look-up.
    d.built = true;
    d.grid.clear();
    d.handPlaced.clear();
    if (!GridSizeValid()) return;
    d.grid.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_length), -1);
    for (std::size_t i = 0; i < _nodes.size(); ++i) {
        const AINode* node = _nodes[i].get();
        if (!node) continue;
        const auto position = static_cast<std::int32_t>(i);
        // A repeated index keeps the first node that has it.
        if (node->index >= 0) {
            if (static_cast<std::size_t>(node->index) < d.grid.size() && d.grid[node->index] < 0)
                d.grid[node->index] = position;
        } else if (node->index <= -2) {
            // Hand-placed indices count down from -2, so -2 goes to slot 0, -3 to slot 1 and -7 to
            // slot 5. An index of -1 enters neither table.
            const std::size_t slot = static_cast<std::size_t>(-2 - static_cast<std::int64_t>(node->index));
            if (slot >= _nodes.size()) continue;  // more hand-placed indices than nodes: not from a bake
            if (d.handPlaced.size() <= slot) d.handPlaced.resize(slot + 1, -1);
            if (d.handPlaced[slot] < 0) d.handPlaced[slot] = position;
        }
    }
}

// Returns none for -1, for an index outside the tables and for a slot no node fills. The map keeps
// ownership of the node returned; GetNode gives a shared pointer instead.
AINode* AINodeMap::FindNode(int index) const {
    if (!_nodeDictionary.built) GenerateDictionary();
    const NodeDictionary& d = _nodeDictionary;
    std::int32_t position = -1;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) < d.grid.size()) position = d.grid[index];
    } else if (index <= -2) {
        const std::size_t slot = static_cast<std::size_t>(-2 - static_cast<std::int64_t>(index));
        if (slot < d.handPlaced.size()) position = d.handPlaced[slot];
    }
    return position < 0 ? nullptr : _nodes[position].get();
}

AINode* AINodeMap::FindNode(int x, int z) const {
    // Both coordinates are checked before they are joined, because the sum alone can name a wrong
    // cell: at width 10, x = 10 and z = 0 would give index 10, which is cell (0, 1).
    if (x < 0 || z < 0 || x >= _width || z >= _length) return nullptr;
    return FindNode(x + z * _width);
}

AINodeMap::NodePtr AINodeMap::GetNode(int index) const {
    // This call also builds the table if needed and proves the index is in range, so the direct
    // accesses below need no checks of their own.
    if (!FindNode(index)) return nullptr;
    const NodeDictionary& d = _nodeDictionary;
    return index >= 0 ? _nodes[d.grid[index]] : _nodes[d.handPlaced[-2 - static_cast<std::int64_t>(index)]];
}

AINodeMap::NodePtr AINodeMap::GetNode(int x, int z) const {
    if (x < 0 || z < 0 || x >= _width || z >= _length) return nullptr;
    return GetNode(x + z * _width);
}

AINodeMap::NodePtr AINodeMap::GetNode(const Engine::Vector3& position) const {
    return GetNode(PositionToIndex(position));
}

// Cells are centred on multiples of the spacing. With a spacing of 2, a value of 5 gives 2.5 and
// goes to cell 2, while 7 gives 3.5 and goes to cell 4. Fails, leaving the cell untouched, when
// the result is not finite or is too large.
bool AINodeMap::RoundToCell(float value, int& cell) const {
    constexpr double Farthest = 1 << 30;
    // std::nearbyint rounds in the default mode: to the nearest integer, exact halves to the even one.
    const double rounded = std::nearbyint(static_cast<double>(value) / static_cast<double>(_spacing));
    // The limit of 2^30 keeps the conversion to int defined and leaves room for the ring offsets
    // that GetClosestNode adds.
    if (!std::isfinite(rounded) || rounded > Farthest || rounded < -Farthest) return false;
    cell = static_cast<int>(rounded);
    return true;
}

bool AINodeMap::CellOf(float value, float originValue, int& cell) const {
    return RoundToCell(value - originValue, cell);
}

// Height plays no part. With the origin at 0, a spacing of 2 and a width of 10, a position at x
// 6.5 and z 4.2 falls in cell (3, 2) and gives 23. Off the grid the result is -1, which GetNode
// answers with none.
int AINodeMap::PositionToIndex(const Engine::Vector3& position) const {
    if (!GridSizeValid()) return -1;
    int x = 0;
    int z = 0;
    if (!CellOf(position.x, _origin.x, x) || !CellOf(position.z, _origin.z, z)) return -1;
    if (x < 0 || z < 0 || x >= _width || z >= _length) return -1;
    return x + z * _width;
}

void AINodeMap::CheckClosestNode(AINode* toCheck, const Engine::Vector3& position, AINode*& closestNode,
                                 float& closestNodeSqrDistance) const {
    if (!toCheck) return;
    const float sqrDistance = Engine::SqrMagnitude(toCheck->position - position);
    // The first node is taken whatever its distance, so the caller's starting 0 is never compared.
    // On a tie the node checked earlier stays. Height counts in this distance.
    if (!closestNode || sqrDistance < closestNodeSqrDistance) {
        closestNode = toCheck;
        closestNodeSqrDistance = sqrDistance;
    }
}

// Tries the cell under the position first, then square rings of cells around it. Hand-placed nodes
// are not found this way, since the search goes by cell, and a closed node can be returned. A
// position too far outside the grid for the rings to reach it gets none.
AINodeMap::NodePtr AINodeMap::GetClosestNode(const Engine::Vector3& position) const {
    if (NodePtr own = GetNode(position)) return own;
    if (!GridSizeValid()) return nullptr;
    int a = 0;
    int b = 0;
    if (!CellOf(position.x, _origin.x, a) || !CellOf(position.z, _origin.z, b)) return nullptr;
    // The rings reach as far as the grid's longer side, so a grid longer than it is wide is searched whole.
    const int rings = std::max(_width, _length) - 1;
    for (int r = 1; r <= rings; ++r) {
        AINode* best = nullptr;
        float bestSqrDistance = 0;
        for (int i = -r; i <= r; ++i) {
            CheckClosestNode(FindNode(a + i, b - r), position, best, bestSqrDistance);
            CheckClosestNode(FindNode(a + i, b + r), position, best, bestSqrDistance);
            // The two rows above already cover the corners, so the side columns leave them out.
            // Ring 1 checks 3 + 3 + 1 + 1 = 8 cells.
            if (i > -r && i < r) {
                CheckClosestNode(FindNode(a - r, b + i), position, best, bestSqrDistance);
                CheckClosestNode(FindNode(a + r, b - i), position, best, bestSqrDistance);
            }
        }
        // The first ring that holds a node ends the search; distances are compared within a ring,
        // not between rings. GetNode turns the plain pointer into a shared one.
        if (best) return GetNode(best->index);
    }
    return nullptr;
}

// Reads a's list only, so the answer is for a seeing b. CheckGrid refuses a node that lists
// itself, so in a checked grid a node does not see itself here.
bool AINodeMap::CanSee(const AINode* a, const AINode* b) {
    if (!a || !b) return false;
    for (const std::int32_t index : a->visibleNodes)
        if (index == b->index) return true;
    return false;
}

bool AINodeMap::HasSharedVisiblity(const AINode* a, const AINode* b) const {
    if (!a || !b) return false;
    // Marks a's visible grid cells, then looks for one of b's among them: linear in the two lists' lengths.
    const std::size_t cells = GridSizeValid() ? static_cast<std::size_t>(_width) * _length : 0;
    // One bit per cell, rounded up to whole 64-bit words: 100 cells need 2 words, and cell 70 is
    // bit 6 of word 1. The buffer is a member reused by each call, so two threads must not ask the
    // same map at once.
    _sharedMarks.assign((cells + 63) / 64, 0);
    for (const std::int32_t index : a->visibleNodes)
        if (index >= 0 && static_cast<std::size_t>(index) < cells)
            _sharedMarks[index / 64] |= std::uint64_t{1} << (index % 64);
    for (const std::int32_t index : b->visibleNodes)
        if (index >= 0 && static_cast<std::size_t>(index) < cells &&
            (_sharedMarks[index / 64] >> (index % 64) & 1u))
            return true;
    return false;
}

// Undoes x + z * width: at width 10, index 23 gives z = 2 and x = 3. A hand-placed node has no
// cell in its index, so its position is rounded instead, and the result may lie outside the grid;
// callers must check the bounds.
bool AINodeMap::NodeCell(const AINode& node, int& x, int& z) const {
    if (node.index >= 0) {
        z = node.index / _width;
        x = node.index - z * _width;
        return true;
    }
    return CellOf(node.position.x, _origin.x, x) && CellOf(node.position.z, _origin.z, z);
}

// Takes the values as given; CheckGrid accepts the same five and can test them beforehand. Brains
// that hold a node of the old grid keep it until they let go.
void AINodeMap::Replace(int width, int length, float spacing, const Engine::Vector3& origin,
                        std::vector<NodePtr> nodes) {
    _width = width;
    _length = length;
    _spacing = spacing;
    _origin = origin;
    _nodes = std::move(nodes);
    // The old record matches the old list of nodes, so it is dropped and the next LateUpdate
    // records the new one.
    _levelStartRecorded = false;
    _levelStartClosed.clear();
    // Comes last because it reads the new sizes and nodes.
    GenerateDictionary();
}

namespace {

bool Finite(const Engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Returns an empty string for a sound grid, or else a description of the first fault met. It is
// static and changes nothing, so a grid can be tested before any map takes it.
std::string AINodeMap::CheckGrid(int width, int length, float spacing, const Engine::Vector3& origin,
                                 const std::vector<NodePtr>& nodes) {
    if (width < 1 || width > MaxSide || length < 1 || length > MaxSide)
        return "a grid of " + std::to_string(width) + " by " + std::to_string(length) + " cells is out of range";
    if (!std::isfinite(spacing) || !(spacing > 0)) return "the spacing must be above 0";
    if (!Finite(origin)) return "the origin is not a place";
    // Multiplied in 64 bits so that the product cannot overflow an int.
    const std::int64_t cells = std::int64_t{width} * length;
    if (static_cast<std::int64_t>(nodes.size()) > cells + MaxHandPlacedNodes) return "more nodes than the grid can hold";
    std::unordered_set<std::int32_t> held;
    held.reserve(nodes.size());
    for (const NodePtr& node : nodes) {
        if (!node) return "an empty node";
        const std::int32_t i = node->index;
        const bool gridNode = i >= 0 && i < cells;
        // Allows exactly MaxHandPlacedNodes indices from -2 down; a limit of 3 would allow -2, -3
        // and -4. The index -1 fails both tests.
        const bool handPlaced = i <= -2 && i >= -1 - MaxHandPlacedNodes;
        if (!gridNode && !handPlaced) return "node index " + std::to_string(i) + " is out of range";
        if (!held.insert(i).second) return "node index " + std::to_string(i) + " appears twice";
        if (!Finite(node->position)) return "node " + std::to_string(i) + " stands nowhere";
        if (node->samplePositions.size() > MaxSamplePositions)
            return "node " + std::to_string(i) + " has more than " + std::to_string(MaxSamplePositions) +
                   " sample positions";
        for (const Engine::Vector3& p : node->samplePositions)
            if (!Finite(p)) return "a sample position of node " + std::to_string(i) + " is not a place";
    }
    // Links need a second pass, because a node may name one that comes later in the list, and held
    // is complete only after the first pass.
    for (const NodePtr& node : nodes) {
        const std::string name = "node " + std::to_string(node->index);
        for (const std::int32_t k : node->visibleNodes)
            if (k < 0 || k == node->index || !held.count(k))
                return name + " sees " + std::to_string(k) + ", which is not another grid node";
        for (const std::int32_t k : node->neighbours)
            if (k == node->index || !held.count(k))
                return name + " has " + std::to_string(k) + " as a neighbour, which is not a node";
    }
    return {};
}
