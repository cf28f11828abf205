// The navigation grid's bake: the cell tests against the level's World and Prop colliders, the hand-placed nodes,
// the visibility and neighbour lists and their clear-path tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "enemies/AINodeMap.h"
#include "enemies/CustomAINode.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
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

bool boxShortcut = true;

}  // namespace

// The level's box colliders as plain boxes, for the visibility rays of a bake: most of its many million rays between
// sample points are blocked, nearly always by the wall or crate that blocked the rays just before. The few boxes that
// did are asked first; when none of them answers, the physics world is, and the box it found first joins them. A box
// says a ray is blocked only when the ray starts clearly outside it and passes clearly through it, a millimetre
// inside every face, so the physics world, which tests the same box, gives the same answer. Only boxes the physics
// world holds as they are count: enabled on active objects, in the mask, neither triggers nor parts of a rigid body.
class BakeOccluders {
public:
    explicit BakeOccluders(std::uint32_t mask) {
        if (!Engine::PhysicsWorld::current()) return;
        for (Engine::BoxCollider* c : Engine::FindObjectsOfType<Engine::BoxCollider>()) {
            if (!c->isActiveAndEnabled() || c->isTrigger() || c->attachedRigidbody()) continue;
            const int layer = c->layer();
            if (layer < 0 || layer >= 32 || !((1u << layer) & mask)) continue;
            // The physics world's own box: the size scaled by the object's scale, turned and placed as the object.
            const Engine::Transform* t = c->transform();
            const Vector3 scale = t->lossyScale();
            const Engine::Quaternion rotation = t->rotation();
            const Vector3 half = glm::max(glm::abs(c->size() * scale) * 0.5f, Vector3(1e-4f));
            Box box;
            box.collider = c;
            box.centre = t->position() + rotation * (c->center() * scale);
            box.inner = half - Vector3(Margin);
            box.outer = half + Vector3(Margin);
            if (box.inner.x <= 0 || box.inner.y <= 0 || box.inner.z <= 0) continue;
            if (!Finite(box.centre) || !Finite(half)) continue;
            for (int i = 0; i < 3; ++i) {
                Vector3 unit(0, 0, 0);
                unit[i] = 1;
                box.axis[i] = rotation * unit;
            }
            _boxes.push_back(box);
        }
        for (std::size_t k = 0; k < _boxes.size(); ++k) _index.emplace(_boxes[k].collider, static_cast<std::uint32_t>(k));
        _recent.fill(~0u);
    }

    // The rays from each of a's points to each of b's (bit i * 8 + j) that the box which blocked the last ray
    // certainly blocks: the points are brought into its frame once for all of them. Most pairs that cannot see
    // each other are hidden by one wall, the same one as the pair before. `bothWays` gets the rays among them whose
    // far end lies clearly outside the box too, so the box blocks the ray back as surely.
    std::uint64_t HintBlocks(const std::vector<Vector3>& a, const std::vector<Vector3>& b,
                             std::uint64_t& bothWays) const {
        bothWays = 0;
        if (_recent[0] >= _boxes.size() || a.size() > 8 || b.size() > 8) return 0;
        const Box& box = _boxes[_recent[0]];
        Vector3 local[8];
        unsigned outside = 0;  // bit j: b's point j clearly outside the box
        for (std::size_t j = 0; j < b.size(); ++j) {
            local[j] = InBox(box, b[j]);
            if (Outside(box, local[j])) outside |= 1u << j;
        }
        std::uint64_t blocked = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const Vector3 o = InBox(box, a[i]);
            if (!Outside(box, o)) continue;
            for (std::size_t j = 0; j < b.size(); ++j)
                if (Crosses(box, o, local[j] - o)) {
                    const std::uint64_t bit = std::uint64_t{1} << (i * 8 + j);
                    blocked |= bit;
                    if (outside >> j & 1) bothWays |= bit;
                }
        }
        return blocked;
    }

    // True only when one of the boxes that blocked the last rays certainly blocks the ray from p to q; false says
    // nothing.
    // `bothWays` tells whether q lies clearly outside that box too, so it blocks the ray back as surely. The box
    // `asked` (the one HintBlocks used for the pair) has answered already and is passed over.
    bool RecentBlocks(const Vector3& p, const Vector3& q, std::uint32_t asked, bool& bothWays) {
        for (std::size_t m = 0; m < Recent; ++m) {
            const std::uint32_t k = _recent[m];
            if (k >= _boxes.size()) return false;
            if (k == asked) continue;
            if (SurelyBlocks(_boxes[k], p, q)) {
                bothWays = Outside(_boxes[k], InBox(_boxes[k], q));
                std::rotate(_recent.begin(), _recent.begin() + static_cast<std::ptrdiff_t>(m),
                            _recent.begin() + static_cast<std::ptrdiff_t>(m) + 1);
                return true;
            }
        }
        return false;
    }
    // The physics world found the collider in the way of a ray: when it is one of the boxes, it is the first to ask
    // about the next rays.
    // True when that box surely blocks the ray from p to q back as well.
    bool Blocked(const Engine::Collider* collider, const Vector3& p, const Vector3& q) {
        const auto found = _index.find(collider);
        if (found == _index.end()) return false;
        const auto at = std::find(_recent.begin(), _recent.end(), found->second);
        std::rotate(_recent.begin(), at == _recent.end() ? _recent.end() - 1 : at, at == _recent.end() ? _recent.end() : at + 1);
        _recent[0] = found->second;
        const Box& box = _boxes[found->second];
        return SurelyBlocks(box, p, q) && Outside(box, InBox(box, q));
    }
    // The box HintBlocks asks, ~0 for none.
    std::uint32_t latest() const { return _recent[0]; }

private:
    static constexpr float Margin = 1e-3f;  // metres

    struct Box {
        const Engine::Collider* collider = nullptr;
        Vector3 centre{0, 0, 0};
        Vector3 axis[3];
        Vector3 inner{0, 0, 0};  // the half extents less the margin
        Vector3 outer{0, 0, 0};  // and with it
    };

    // Whether a point in the box's frame lies clearly outside it: past the margin beyond some face.
    static bool Outside(const Box& box, const Vector3& local) {
        return std::fabs(local.x) > box.outer.x || std::fabs(local.y) > box.outer.y || std::fabs(local.z) > box.outer.z;
    }
    // A point in the box's frame, from its centre.
    static Vector3 InBox(const Box& box, const Vector3& point) {
        const Vector3 w = point - box.centre;
        return Vector3(Engine::Dot(box.axis[0], w), Engine::Dot(box.axis[1], w), Engine::Dot(box.axis[2], w));
    }
    static bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    static bool SurelyBlocks(const Box& box, const Vector3& p, const Vector3& q) {
        const Vector3 fromCentre = p - box.centre;
        const Vector3 along = q - p;
        float o[3], d[3];
        bool outside = false;
        for (int i = 0; i < 3; ++i) {
            o[i] = Engine::Dot(box.axis[i], fromCentre);
            d[i] = Engine::Dot(box.axis[i], along);
            outside = outside || std::fabs(o[i]) > box.outer[i];
        }
        // A ray that starts inside a box, or nearly, is not the box's to answer.
        if (!outside) return false;
        return Crosses(box, Vector3(o[0], o[1], o[2]), Vector3(d[0], d[1], d[2]));
    }
    // Whether the segment from o to o + d, in the box's frame, passes through its inner box.
    static bool Crosses(const Box& box, const Vector3& o, const Vector3& d) {
        float enter = 0, leave = 1;
        for (int i = 0; i < 3; ++i) {
            if (d[i] == 0) {
                if (std::fabs(o[i]) >= box.inner[i]) return false;
                continue;
            }
            const float inverse = 1 / d[i];
            float t1 = (-box.inner[i] - o[i]) * inverse;
            float t2 = (box.inner[i] - o[i]) * inverse;
            if (t1 > t2) std::swap(t1, t2);
            enter = std::max(enter, t1);
            leave = std::min(leave, t2);
        }
        return enter <= leave;
    }

    static constexpr std::size_t Recent = 4;

    std::vector<Box> _boxes;
    std::unordered_map<const Engine::Collider*, std::uint32_t> _index;
    // The boxes that blocked the latest rays, the latest first; ~0 for none.
    std::array<std::uint32_t, Recent> _recent{};
};

bool AINodeMap::bakeBoxShortcut() { return boxShortcut; }
void AINodeMap::bakeBoxShortcut(bool value) { boxShortcut = value; }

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

bool AINodeMap::SampleRayBlocked(const Vector3& p, const Vector3& q, std::uint32_t hintBox, bool& boxBothWays) const {
    boxBothWays = false;
    if (!_occluders) return RayIsBlocked(p, q, BakeMask());
    if (_occluders->RecentBlocks(p, q, hintBox, boxBothWays)) return true;
    Engine::PhysicsWorld* world = Engine::PhysicsWorld::current();
    if (!world) return RayIsBlocked(p, q, BakeMask());
    // Whether anything is in the way, and what was: the first collider met, not always the nearest.
    const Vector3 delta = q - p;
    const float distance = Engine::Magnitude(delta);
    Engine::Collider* blocker = nullptr;
    if (!(distance > 0 && world->RayBlocker(p, delta / distance, distance, BakeMask(), blocker))) return false;
    boxBothWays = _occluders->Blocked(blocker, p, q);
    return true;
}

bool AINodeMap::SamplesSeeEachOther(const AINode& a, const AINode& b, bool* hiddenBothWays) const {
    const std::uint32_t mask = BakeMask();
    // The box that hid the last ray answers for as many of the pair's rays as it can at once.
    std::uint64_t hiddenBack = 0;
    const std::uint32_t hintBox = _occluders ? _occluders->latest() : ~0u;
    const std::uint64_t hidden = _occluders ? _occluders->HintBlocks(a.samplePositions, b.samplePositions, hiddenBack) : 0;
    // Whether every ray so far was blocked by a box that blocks it back as surely, between two grid nodes (whose
    // sample points all start clear): then b cannot see a either.
    bool boxesBothWays = hiddenBothWays && a.index >= 0 && b.index >= 0;
    for (std::size_t i = 0; i < a.samplePositions.size(); ++i) {
        const Vector3& p = a.samplePositions[i];
        // A ray is far cheaper than the sphere and sees less: when it is blocked, so is the sphere, provided the
        // sphere starts clear of everything (which the bake made sure of for every point but a marker's own).
        const bool startIsClear = a.index >= 0 || i > 0;
        for (std::size_t j = 0; j < b.samplePositions.size(); ++j) {
            const Vector3& q = b.samplePositions[j];
            if (startIsClear) {
                const std::uint64_t bit = std::uint64_t{1} << (i * 8 + j);
                if (hidden & bit) {
                    boxesBothWays = boxesBothWays && (hiddenBack & bit);
                    continue;
                }
                bool back = false;
                if (SampleRayBlocked(p, q, hintBox, back)) {
                    boxesBothWays = boxesBothWays && back;
                    continue;
                }
            }
            boxesBothWays = false;
            if (SweepIsClear(p, q, mask)) return true;
        }
    }
    if (hiddenBothWays) *hiddenBothWays = boxesBothWays;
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

    // The level's boxes answer the visibility rays they are sure of while the lists are made.
    std::optional<BakeOccluders> occluders;
    if (boxShortcut) occluders.emplace(mask);
    struct Unset {
        BakeOccluders*& field;
        ~Unset() { field = nullptr; }
    } unset{_occluders};
    _occluders = occluders ? &*occluders : nullptr;

    // Visibility and neighbours. A ring of cells around the node is searched only while the ring before it
    // added a visible node; the rings reach as far as the grid's longer side.
    const int rings = std::max(_width, _length);
    // A node seen from a node made earlier is visible from it too, without casts (the node being made has no list
    // yet). Each finished list of a grid node is handed on to the nodes it holds: `seenBy` lists, by place in
    // `_nodes`, the grid indices of the earlier nodes that see it, and they are marked in `seenMark` (by grid
    // index) while that node is made, so asking costs one read. Visible lists hold grid nodes only.
    std::vector<std::vector<std::int32_t>> seenBy(_nodes.size());
    std::vector<std::uint32_t> seenMark(_nodeDictionary.grid.size(), 0);
    // Likewise the earlier grid nodes whose every ray to the node a box blocked in both directions: the node
    // cannot see them either, which the same rays back would only confirm.
    std::vector<std::vector<std::int32_t>> hiddenBy(_nodes.size());
    std::vector<std::uint32_t> hiddenMark(_nodeDictionary.grid.size(), 0);
    std::uint32_t stamp = 0;
    std::vector<AINode*> ring;  // what one ring's cells answered, the node seen or null
    int processed = 0;
    for (std::size_t place = 0; place < _nodes.size(); ++place) {
        AINode& node = *_nodes[place];
        const bool gridNode = node.index >= 0;
        if (gridNode) {
            ++stamp;
            for (const std::int32_t from : seenBy[place]) seenMark[static_cast<std::size_t>(from)] = stamp;
            for (const std::int32_t from : hiddenBy[place]) hiddenMark[static_cast<std::size_t>(from)] = stamp;
            std::vector<std::int32_t>().swap(seenBy[place]);
            std::vector<std::int32_t>().swap(hiddenBy[place]);
        }
        const auto seenEarlier = [&](const AINode& from) {
            return gridNode && from.index >= 0 && seenMark[static_cast<std::size_t>(from.index)] == stamp;
        };
        const auto hiddenEarlier = [&](const AINode& from) {
            return gridNode && from.index >= 0 && hiddenMark[static_cast<std::size_t>(from.index)] == stamp;
        };
        int x = 0;
        int z = 0;
        std::vector<std::int32_t> visible;
        if (NodeCell(node, x, z)) {
            // Whether the node sees the one in cell (cx, cz); null when the cell holds none.
            const auto sees = [&](int cx, int cz) -> AINode* {
                AINode* other = FindNode(cx, cz);
                if (!other || hiddenEarlier(*other)) return nullptr;
                if (seenEarlier(*other)) return other;
                bool hiddenBothWays = false;
                if (SamplesSeeEachOther(node, *other, gridNode ? &hiddenBothWays : nullptr)) return other;
                if (hiddenBothWays) {
                    const auto to = static_cast<std::size_t>(_nodeDictionary.grid[static_cast<std::size_t>(other->index)]);
                    if (to > place) hiddenBy[to].push_back(node.index);
                }
                return nullptr;
            };
            // A ring is asked side by side, walking round it, so each question follows one about a cell beside
            // it, which the same walls hide (what the boxes learn carries over); its visible nodes join the list
            // in the ring's own order: for each step along the ring, its near and far rows, then its two columns.
            for (int r = 1; r < rings; ++r) {
                const auto side = static_cast<std::size_t>(2 * r + 1);
                ring.assign(4 * side, nullptr);  // rows z - r and z + r, columns x - r and x + r, by i + r
                AINode** const nearRow = ring.data();
                AINode** const farRow = nearRow + side;
                AINode** const leftColumn = farRow + side;
                AINode** const rightColumn = leftColumn + side;
                for (int i = -r; i <= r; ++i) nearRow[i + r] = sees(x + i, z - r);
                for (int i = -r + 1; i < r; ++i) rightColumn[i + r] = sees(x + r, z + i);
                for (int i = r; i >= -r; --i) farRow[i + r] = sees(x + i, z + r);
                for (int i = r - 1; i > -r; --i) leftColumn[i + r] = sees(x - r, z + i);
                const std::size_t before = visible.size();
                for (int i = -r; i <= r; ++i) {
                    const auto k = static_cast<std::size_t>(i + r);
                    for (AINode* seen : {nearRow[k], farRow[k], leftColumn[k], rightColumn[k]})
                        if (seen) visible.push_back(seen->index);
                }
                if (visible.size() == before) break;
            }
        }
        if (gridNode)
            for (const std::int32_t seen : visible) {
                const auto to = static_cast<std::size_t>(_nodeDictionary.grid[static_cast<std::size_t>(seen)]);
                if (to > place) seenBy[to].push_back(node.index);
            }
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
