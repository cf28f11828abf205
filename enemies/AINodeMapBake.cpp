// The navigation grid's bake: the cell tests against the level's World and Prop colliders, the hand-placed nodes,
// the visibility and neighbour lists and their clear-path tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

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
// sample points are blocked, nearly always by a wall or crate that blocked the one before. A box says a ray is
// blocked only when the ray starts clearly outside it and passes clearly through it, a millimetre inside every face,
// so the physics world, which tests the same boxes, gives the same answer; for every other ray the physics world
// is asked. Only boxes the physics world holds as they are count: enabled on active objects, in the mask, neither
// triggers nor parts of a rigid body.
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
            box.centre = t->position() + rotation * (c->center() * scale);
            box.inner = half - Vector3(Margin);
            box.outer = half + Vector3(Margin);
            if (box.inner.x <= 0 || box.inner.y <= 0 || box.inner.z <= 0) continue;
            if (!Finite(box.centre) || !Finite(half)) continue;
            Vector3 reach(0, 0, 0);
            for (int i = 0; i < 3; ++i) {
                Vector3 unit(0, 0, 0);
                unit[i] = 1;
                box.axis[i] = rotation * unit;
                reach += glm::abs(box.axis[i]) * box.outer[i];
            }
            box.low = box.centre - reach - Vector3(Margin);
            box.high = box.centre + reach + Vector3(Margin);
            box.volume = half.x * half.y * half.z;
            _boxes.push_back(box);
        }
        // The big ones first: walls block the most rays.
        std::stable_sort(_boxes.begin(), _boxes.end(), [](const Box& a, const Box& b) { return a.volume > b.volume; });
    }

    // The boxes that may stand between any sample point of a and any of b: those whose bounds meet the bounds of
    // all the points.
    void Prepare(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
        _candidates.clear();
        if (a.empty() || b.empty()) return;
        Vector3 low = a.front(), high = a.front();
        for (const auto* points : {&a, &b})
            for (const Vector3& p : *points) {
                low = glm::min(low, p);
                high = glm::max(high, p);
            }
        for (std::size_t k = 0; k < _boxes.size(); ++k) {
            const Box& box = _boxes[k];
            if (box.low.x <= high.x && box.high.x >= low.x && box.low.z <= high.z && box.high.z >= low.z &&
                box.low.y <= high.y && box.high.y >= low.y)
                _candidates.push_back(static_cast<std::uint32_t>(k));
        }
    }

    // True only when one of the prepared boxes certainly blocks the ray from p to q; false says nothing.
    bool Blocks(const Vector3& p, const Vector3& q) {
        if (_hint < _boxes.size() && SurelyBlocks(_boxes[_hint], p, q)) return true;
        for (const std::uint32_t k : _candidates)
            if (k != _hint && SurelyBlocks(_boxes[k], p, q)) {
                _hint = k;
                return true;
            }
        return false;
    }

private:
    static constexpr float Margin = 1e-3f;  // metres

    struct Box {
        Vector3 centre{0, 0, 0};
        Vector3 axis[3];
        Vector3 inner{0, 0, 0};  // the half extents less the margin
        Vector3 outer{0, 0, 0};  // and with it
        Vector3 low{0, 0, 0}, high{0, 0, 0};  // the world bounds of the outer box
        float volume = 0;
    };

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

    std::vector<Box> _boxes;
    std::vector<std::uint32_t> _candidates;
    std::uint32_t _hint = ~0u;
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

bool AINodeMap::SampleRayBlocked(const Vector3& p, const Vector3& q) const {
    if (_occluders && _occluders->Blocks(p, q)) return true;
    return RayIsBlocked(p, q, BakeMask());
}

bool AINodeMap::SamplesSeeEachOther(const AINode& a, const AINode& b) const {
    const std::uint32_t mask = BakeMask();
    if (_occluders) _occluders->Prepare(a.samplePositions, b.samplePositions);
    for (std::size_t i = 0; i < a.samplePositions.size(); ++i) {
        const Vector3& p = a.samplePositions[i];
        // A ray is far cheaper than the sphere and sees less: when it is blocked, so is the sphere, provided the
        // sphere starts clear of everything (which the bake made sure of for every point but a marker's own).
        const bool startIsClear = a.index >= 0 || i > 0;
        for (const Vector3& q : b.samplePositions) {
            if (startIsClear && SampleRayBlocked(p, q)) continue;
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
