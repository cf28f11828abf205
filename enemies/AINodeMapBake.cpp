// The navigation grid's bake: the cell tests against the level's World and Prop colliders, the hand-placed nodes,
// the visibility and neighbour lists and their clear-path tests.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "enemies/AINodeMap.h"
#include "enemies/CustomAINode.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "framework/DebugUtils.h"
#include "framework/LayerPresets.h"

namespace {

using Engine::Physics;
using Engine::RaycastHit;
using Engine::Vector3;

constexpr float CeilingHeight = 3;     // metres above the test point under which a ceiling counts as low
constexpr float ProbeRadius = 0.1f;    // metres: the wall test's and the clear-path tests' sphere
constexpr float WallTestOffset = 0.01f;

std::uint32_t BakeMask() {
    return static_cast<std::uint32_t>(LayerPresets::WorldMask()) | static_cast<std::uint32_t>(LayerPresets::PropMask());
}

// A sphere swept from one point to another; true when nothing is in the way.
bool SweepIsClear(const Vector3& from, const Vector3& to, std::uint32_t mask) {
    const Vector3 delta = to - from;
    const float distance = Engine::Magnitude(delta);
    if (distance <= 0) return true;
    return !Physics::SphereCast(from, ProbeRadius, delta / distance, distance, mask);
}

bool RayIsBlocked(const Vector3& from, const Vector3& to, std::uint32_t mask) {
    const Vector3 delta = to - from;
    const float distance = Engine::Magnitude(delta);
    return distance > 0 && Physics::Raycast(from, delta / distance, distance, mask);
}

// Nothing moves while the grid bakes: the colliders are brought in line with their transforms once, not before
// each of the bake's many thousand queries.
class TransformsSyncedOnce {
public:
    TransformsSyncedOnce() : _autoSync(Physics::autoSyncTransforms()) {
        Physics::SyncTransforms();
        Physics::autoSyncTransforms(false);
    }
    ~TransformsSyncedOnce() { Physics::autoSyncTransforms(_autoSync); }
    TransformsSyncedOnce(const TransformsSyncedOnce&) = delete;
    TransformsSyncedOnce& operator=(const TransformsSyncedOnce&) = delete;

private:
    bool _autoSync;
};

}  // namespace

bool AINodeMap::RayHitsWall(const Vector3& position, const Vector3& direction) const {
    const std::uint32_t mask = BakeMask();
    const Vector3 start = position + Vector3(WallTestOffset, WallTestOffset, WallTestOffset);
    if (Physics::CheckSphere(start, ProbeRadius, mask)) return true;
    RaycastHit hit;
    if (!Physics::SphereCast(start, ProbeRadius, direction, hit, Engine::Infinity, mask)) return false;
    // Something between the wall and the start, seen from the wall's side, means the start lies outside it.
    return !Physics::Raycast(hit.point, -direction, hit.distance, mask);
}

void AINodeMap::CreateSamplePositions(AINode& node, std::uint32_t layerMask) const {
    const Vector3 centre = node.position + Vector3(0, 0.5f * _spacing, 0);
    node.samplePositions.assign(1, centre);
    constexpr int Diagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : Diagonals) {
        const Vector3 point = centre + Vector3(static_cast<float>(d[0]), 0, static_cast<float>(d[1])) * 0.4f * _spacing;
        if (Physics::CheckSphere(point, ProbeRadius, layerMask)) continue;
        if (SweepIsClear(centre, point, layerMask)) node.samplePositions.push_back(point);
    }
}

bool AINodeMap::IsClearPathRaycast(const AINode* a, const AINode* b, bool fineDetail) const {
    if (!a || !b) return false;
    const std::uint32_t mask = BakeMask();
    if (!fineDetail) {
        const Vector3 lift(0, 0.5f * _spacing, 0);
        return SweepIsClear(a->position + lift, b->position + lift, mask);
    }
    // A pair already found visible from either end needs no casts.
    if (CanSee(a, b) || CanSee(b, a)) return true;
    return SamplesSeeEachOther(*a, *b);
}

bool AINodeMap::SamplesSeeEachOther(const AINode& a, const AINode& b) const {
    const std::uint32_t mask = BakeMask();
    for (std::size_t i = 0; i < a.samplePositions.size(); ++i) {
        const Vector3& p = a.samplePositions[i];
        // A ray is far cheaper than the sphere and sees less: when it is blocked, so is the sphere, provided the
        // sphere starts clear of everything (which the bake made sure of for every point but a marker's own).
        const bool startIsClear = a.index >= 0 || i > 0;
        for (const Vector3& q : b.samplePositions) {
            if (startIsClear && RayIsBlocked(p, q, mask)) continue;
            if (SweepIsClear(p, q, mask)) return true;
        }
    }
    return false;
}

std::vector<AINode*> AINodeMap::GetNeighbouringNodes(const AINode& node) const {
    std::vector<AINode*> found;
    int x = 0;
    int z = 0;
    if (!NodeCell(node, x, z)) return found;
    constexpr int Around[8][2] = {{-1, -1}, {-1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {1, -1}, {1, 1}};
    for (const auto& d : Around)
        if (AINode* other = FindNode(x + d[0], z + d[1])) found.push_back(other);
    return found;
}

void AINodeMap::Bake(const std::function<void(float)>& progressNotifier) {
    const std::uint32_t mask = BakeMask();
    const TransformsSyncedOnce synced;
    _nodes.clear();
    _levelStartRecorded = false;
    _levelStartClosed.clear();
    _nodeDictionary = {};
    if (!GridSizeValid()) {
        DebugUtils::LogError("AINodeMap: cannot bake a grid of ", _width, " by ", _length, " cells ", _spacing,
                             " m apart");
        GenerateDictionary();
        return;
    }

    // Grid nodes: a cell holds one when its test point is clear and walls stand around it on all four sides.
    const float testRadius = 0.2f * _spacing;
    const Vector3 directions[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int x = 0; x < _width; ++x) {
        for (int z = 0; z < _length; ++z) {
            const Vector3 cell = _origin + Vector3(static_cast<float>(x) * _spacing, 0, static_cast<float>(z) * _spacing);
            const Vector3 test = cell + Vector3(0, 0.5f * _spacing, 0);
            if (Physics::CheckSphere(test, testRadius, mask)) continue;
            bool enclosed = true;
            for (const Vector3& d : directions)
                if (!RayHitsWall(test, d)) {
                    enclosed = false;
                    break;
                }
            if (!enclosed) continue;
            auto node = std::make_shared<AINode>(x + z * _width, cell);
            RaycastHit hit;
            if (Physics::SphereCast(test, testRadius, Vector3(0, 1, 0), hit, Engine::Infinity, mask))
                node->highCeiling = hit.distance > CeilingHeight;
            CreateSamplePositions(*node, mask);
            _nodes.push_back(std::move(node));
        }
        if (progressNotifier) progressNotifier(static_cast<float>(x) * 0.5f / static_cast<float>(_width));
    }

    // Hand-placed nodes, in the order the scene lists their markers.
    std::vector<AINode*> handPlaced;
    std::int32_t next = -2;
    for (CustomAINode* marker : Engine::FindObjectsOfType<CustomAINode>()) {
        const Vector3 position = marker->transform()->position();
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
            DebugUtils::LogError("AINodeMap: the marker ", marker->sceneObject(), " stands nowhere; it gets no node");
            continue;
        }
        if (static_cast<int>(handPlaced.size()) == MaxHandPlacedNodes) {
            DebugUtils::LogError("AINodeMap: more than ", MaxHandPlacedNodes,
                                 " hand-placed node markers; the rest get no node");
            break;
        }
        auto node = std::make_shared<AINode>(next, position);
        marker->aiNodeIndex = next;
        --next;
        CreateSamplePositions(*node, mask);
        handPlaced.push_back(node.get());
        _nodes.push_back(std::move(node));
    }

    GenerateDictionary();

    // Visibility and neighbours. A ring of cells around the node is searched only while the ring before it
    // added a visible node; the rings reach as far as the grid's longer side.
    const int rings = std::max(_width, _length);
    // Each node's visible list once made, sorted, by the node's place in `_nodes`: a node seen from a node made
    // earlier is visible from it too, without casts (the node being made has no list yet).
    std::vector<std::vector<std::int32_t>> seenFrom(_nodes.size());
    const auto seenEarlier = [&](const AINode& from, const AINode& node) {
        if (from.index < 0 || node.index < 0) return false;  // visible lists hold grid nodes only
        const auto at = static_cast<std::size_t>(from.index);
        if (at >= _nodeDictionary.grid.size() || _nodeDictionary.grid[at] < 0) return false;
        const auto& list = seenFrom[static_cast<std::size_t>(_nodeDictionary.grid[at])];
        return std::binary_search(list.begin(), list.end(), node.index);
    };
    int processed = 0;
    for (std::size_t place = 0; place < _nodes.size(); ++place) {
        AINode& node = *_nodes[place];
        int x = 0;
        int z = 0;
        std::vector<std::int32_t> visible;
        if (NodeCell(node, x, z)) {
            const auto consider = [&](int cx, int cz) {
                if (AINode* other = FindNode(cx, cz))
                    if (seenEarlier(*other, node) || SamplesSeeEachOther(node, *other)) visible.push_back(other->index);
            };
            for (int r = 1; r < rings; ++r) {
                const std::size_t before = visible.size();
                for (int i = -r; i <= r; ++i) {
                    consider(x + i, z - r);
                    consider(x + i, z + r);
                    if (i > -r && i < r) {
                        consider(x - r, z + i);
                        consider(x + r, z + i);
                    }
                }
                if (visible.size() == before) break;
            }
        }
        seenFrom[place] = visible;
        std::sort(seenFrom[place].begin(), seenFrom[place].end());
        node.visibleNodes = std::move(visible);

        node.neighbours.clear();
        for (AINode* other : GetNeighbouringNodes(node))
            if (IsClearPathRaycast(&node, other, false)) node.neighbours.push_back(other->index);

        ++processed;
        if (progressNotifier && processed % 10 == 0)
            progressNotifier(static_cast<float>(processed) * 0.5f / static_cast<float>(_nodes.size()) + 0.5f);
    }

    // A hand-placed node joins the neighbour graph both ways.
    for (AINode* h : handPlaced)
        for (const std::int32_t k : h->neighbours)
            if (AINode* other = FindNode(k))
                if (std::find(other->neighbours.begin(), other->neighbours.end(), h->index) == other->neighbours.end())
                    other->neighbours.push_back(h->index);
}
