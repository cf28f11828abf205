// The physics world's queries: rays, sphere casts and sphere overlaps by layer mask, and the sweeps and overlap
// tests of the character controller.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>
#include <optional>

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace Engine {

using Detail::ColliderRecord;
using Detail::FromBullet;
using Detail::ToBullet;

namespace {

// A sphere cast that meets a collider this close to its start checks whether it began inside it.
constexpr float StartTolerance = 0.002f;  // metres
// A controller's grown capsule deeper than this in something is pushed out before it moves.
constexpr float RecoveryTolerance = 0.001f;  // metres
// The surface probe starts this far beside a touched point and this far above it: high enough to start above any
// slope up to about 85 degrees, so steeper faces count as walls.
constexpr float ProbeAside = 0.005f;  // metres
constexpr float ProbeRise = 0.06f;    // metres

std::uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

using Accept = std::function<bool(const ColliderRecord&)>;

Accept ByMask(std::uint32_t mask) {
    return [mask](const ColliderRecord& r) { return (LayerBit(r.layer()) & mask) != 0; };
}

// What the controller's capsule runs into: solid colliders its layer collides with, never itself.
Accept SolidFor(const ColliderRecord& self) {
    return [&self](const ColliderRecord& r) {
        return &r != &self && !r.collider->isTrigger() && Detail::LayersCollide(self.layer(), r.layer());
    };
}

const ColliderRecord* Seen(const btBroadphaseProxy* proxy, const Accept& accept) {
    const ColliderRecord* record = Detail::ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return record && accept(*record) ? record : nullptr;
}

// The least and greatest of Dot(point, u) over the core of a box, a sphere or a capsule: the shape without its
// margin, which is what Bullet's sweeps and contact tests run GJK on. False for other shapes.
bool CoreSpan(const btCollisionObject& object, const btVector3& u, btScalar& low, btScalar& high) {
    const btCollisionShape* shape = object.getCollisionShape();
    const btTransform& frame = object.getWorldTransform();
    const btMatrix3x3& basis = frame.getBasis();
    btScalar reach = 0;
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithoutMargin();
        for (int i = 0; i < 3; ++i) reach += std::fabs(basis.getColumn(i).dot(u)) * half[i];
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        reach = std::fabs(basis.getColumn(capsule->getUpAxis()).dot(u)) * capsule->getHalfHeight();
        break;
    }
    default:
        return false;
    }
    const btScalar middle = frame.getOrigin().dot(u);
    low = middle - reach;
    high = middle + reach;
    return true;
}

// The least squared distance between the segments p1-q1 and p2-q2, worked out in double.
double SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    using V = glm::dvec3;
    const V P1(p1.x(), p1.y(), p1.z()), P2(p2.x(), p2.y(), p2.z());
    const V d1 = V(q1.x(), q1.y(), q1.z()) - P1, d2 = V(q2.x(), q2.y(), q2.z()) - P2, r = P1 - P2;
    const double a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    constexpr double Small = 1e-12;
    double s = 0, t = 0;
    if (a <= Small && e <= Small) {
        // two points
    } else if (a <= Small) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = glm::dot(d1, r);
        if (e <= Small) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = glm::dot(d1, d2), denominator = a * e - b * b;
            s = denominator > Small ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const V between = (P1 + d1 * s) - (P2 + d2 * t);
    return glm::dot(between, between);
}

// The controller's grown capsule where a sweep or an overlap test puts it: upright, its core the segment of
// half length halfHeight about the centre.
struct Mover {
    btVector3 centre{0, 0, 0};
    btScalar halfHeight = 0;
    btScalar radius = 0;  // the capsule's margin

    // A sweep along the unit direction u from here cannot meet a shape whose core lies wholly behind the capsule's,
    // a plane across u between them: Bullet's sweep starts from the cores' closest points, finds the capsule moving
    // away along their normal and reports nothing. Such a shape is skipped without the sweep. The lead required is
    // far beyond GJK's error, so the answer is the one the sweep would give.
    bool MovesAwayFrom(const btCollisionObject& object, const btVector3& u) const {
        constexpr btScalar Lead = 0.1f;  // metres
        btScalar low, high;
        if (!CoreSpan(object, u, low, high)) return false;
        return centre.dot(u) - std::fabs(u.y()) * halfHeight - high > Lead;
    }
    // Whether a box's, a sphere's or a capsule's contact with the capsule is surely shallower than `depth`: the
    // cores are farther apart than the margins less that depth (plus a band over the contact test's error), so the
    // test would report the pair no deeper. Then it is skipped without the contact test. Against a box, the
    // capsule's core stays clear of the box's core grown by that much; against a round shape, the distance of the
    // cores (a point or a segment each) is worked out.
    bool ShallowerThan(const btCollisionObject& object, btScalar depth) const {
        constexpr btScalar Band = 1e-4f;  // metres
        const btCollisionShape* shape = object.getCollisionShape();
        const int type = shape->getShapeType();
        if (type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE) {
            const btScalar reach =
                radius + static_cast<const btConvexShape*>(shape)->getMarginNonVirtual() - depth + Band;
            if (reach <= 0) return false;
            const btTransform& frame = object.getWorldTransform();
            btVector3 a = frame.getOrigin(), b = a;
            if (type == CAPSULE_SHAPE_PROXYTYPE) {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                const btVector3 axis = frame.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
                a -= axis;
                b += axis;
            }
            const btVector3 own(0, halfHeight, 0);
            return SegmentDistance2(centre - own, centre + own, a, b) > double(reach) * double(reach);
        }
        if (type != BOX_SHAPE_PROXYTYPE) return false;
        const auto* box = static_cast<const btBoxShape*>(shape);
        const btScalar grow = radius + box->getMarginNonVirtual() - depth + Band;
        if (grow < 0) return false;
        const btTransform& frame = object.getWorldTransform();
        const btVector3 axis(0, halfHeight, 0);
        return !Detail::SegmentMeetsBox(frame.invXform(centre - axis), frame.invXform(centre + axis),
                                        box->getHalfExtentsWithoutMargin() + btVector3(grow, grow, grow));
    }
};

Mover MoverAt(const btCapsuleShape& shape, const Vector3& centre) {
    Mover mover;
    mover.centre = ToBullet(centre);
    mover.halfHeight = shape.getHalfHeight();
    mover.radius = shape.getMarginNonVirtual();
    return mover;
}

// The mesh triangle behind Bullet's triangle index, and whether a cast along the direction meets its back: meshes
// are seen from the front only.
int MeshTriangleAt(const ColliderRecord& record, int index) {
    return index >= 0 && index < static_cast<int>(record.meshTriangles.size())
               ? record.meshTriangles[static_cast<std::size_t>(index)]
               : -1;
}

int MeshTriangle(const ColliderRecord& record, const btCollisionWorld::LocalShapeInfo* info) {
    return info ? MeshTriangleAt(record, info->m_triangleIndex) : -1;
}

bool MeetsBackFace(const ColliderRecord& record, const btCollisionWorld::LocalShapeInfo* info, const Vector3& direction) {
    if (!info || record.meshNormals.empty()) return false;
    const int index = info->m_triangleIndex;
    if (index < 0 || index >= static_cast<int>(record.meshNormals.size())) return false;
    return Dot(record.rotation * record.meshNormals[static_cast<std::size_t>(index)], direction) > 0;
}

struct Found {
    const ColliderRecord* record = nullptr;
    float fraction = 1;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    int triangle = -1;
};

// Walks the broadphase's two trees along a ray, in the order Bullet's own walk takes (each tree from its root, the
// second child first), handing `visit` each leaf whose box the ray meets. A box is the leaf's or node's grown by
// the cast shape's bounds (zero for a ray). Unlike Bullet's walk, the reach is read again at every node, so a
// nearest-hit query stops descending past the nearest hit found so far, and `visit` returning false ends the walk.
// Leaves are skipped only where their boxes lie wholly beyond the reach: the boxes are wider than their shapes, so
// nothing a skipped leaf could report would have been kept.
template <class Reach, class Visit>
void WalkTrees(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& inverse,
               const unsigned int signs[3], const btVector3& castMin, const btVector3& castMax, Reach reach,
               Visit visit) {
    thread_local std::vector<const btDbvtNode*> stack;
    for (const btDbvt& tree : broadphase.m_sets) {
        if (!tree.m_root) continue;
        stack.clear();
        stack.push_back(tree.m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            const btVector3 bounds[2] = {node->volume.Mins() - castMax, node->volume.Maxs() - castMin};
            btScalar tmin = 1;
            if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0, reach())) continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
            } else if (!visit(static_cast<const btBroadphaseProxy*>(node->data))) {
                return;
            }
        }
    }
}

// How far past the nearest hit found so far a walk still looks, in metres: beyond any tolerance of the casts.
constexpr btScalar ReachSlack = 0.05f;

// Entries by collider id, in id order (creation order), in one vector: a query meets a handful of colliders, so a
// sorted vector beats a tree that allocates a node per entry.
template <class T>
class ById {
public:
    using Entry = std::pair<int, T>;
    T& operator[](int id) { return try_emplace(id, T{}).first->second; }
    std::pair<typename std::vector<Entry>::iterator, bool> try_emplace(int id, const T& value) {
        auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
                                   [](const Entry& e, int key) { return e.first < key; });
        if (it != _entries.end() && it->first == id) return {it, false};
        return {_entries.insert(it, Entry{id, value}), true};
    }
    template <class Pred>
    void EraseIf(Pred pred) {
        std::erase_if(_entries, [&](const Entry& e) { return pred(e.second); });
    }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
};

// Keeps the nearest hit of each collider; the nearest-only form also shortens the cast as it goes.
struct Hits {
    bool nearestOnly = false;
    ById<Found> found;

    // False when the hit is no nearer than one kept already.
    bool Keep(const ColliderRecord& record, float fraction, btScalar& closest) {
        Found& best = found[record.id];
        if (best.record && best.fraction <= fraction) return false;
        best.record = &record;
        best.fraction = fraction;
        if (nearestOnly) {
            closest = fraction;
            found.EraseIf([fraction](const Found& f) { return f.fraction > fraction; });
        }
        return true;
    }
    // The nearest; of equal distances the first created. Null when nothing was met.
    const Found* Nearest() const {
        const Found* best = nullptr;
        for (const auto& [id, f] : found)
            if (!best || f.fraction < best->fraction) best = &f;
        return best;
    }
    // Nearest first; equal distances in creation order.
    std::vector<Found> Sorted() const {
        std::vector<Found> all;
        for (const auto& [id, f] : found) all.push_back(f);
        std::stable_sort(all.begin(), all.end(), [](const Found& a, const Found& b) { return a.fraction < b.fraction; });
        return all;
    }
};

// The first entry of a ray into a primitive, exactly, in the shape's own frame; none when the ray starts inside.
// The direction is a unit vector; t is the distance along it.
struct Entry {
    float t;
    Vector3 normal;
};

std::optional<Entry> IntoBox(const Vector3& o, const Vector3& d, const Vector3& half) {
    float near = -Infinity, far = Infinity;
    int axis = -1;
    float side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > half[i]) return std::nullopt;
            continue;
        }
        float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
        const float entering = d[i] > 0 ? -1.0f : 1.0f;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > near) {
            near = t1;
            axis = i;
            side = entering;
        }
        far = std::min(far, t2);
    }
    if (axis < 0 || near > far || near < 0) return std::nullopt;  // missed, or starts inside
    Vector3 normal(0, 0, 0);
    normal[axis] = side;
    return Entry{near, normal};
}

std::optional<Entry> IntoSphere(const Vector3& o, const Vector3& d, const Vector3& centre, float r) {
    const Vector3 oc = o - centre;
    const float c = Dot(oc, oc) - r * r;
    if (c < 0) return std::nullopt;  // starts inside
    const float b = Dot(oc, d);
    const float disc = b * b - c;
    if (disc < 0) return std::nullopt;
    const float t = -b - std::sqrt(disc);
    if (t < 0) return std::nullopt;
    return Entry{t, (oc + d * t) / r};
}

// A capsule is the union of a side wall and two end spheres; from outside, the first entry into the union is the
// first entry into any of them.
std::optional<Entry> IntoCapsule(const Vector3& o, const Vector3& d, int axisIndex, float halfHeight, float r) {
    Vector3 axis(0, 0, 0);
    axis[axisIndex] = 1;
    const float along = std::clamp(Dot(o, axis), -halfHeight, halfHeight);
    if (SqrMagnitude(o - axis * along) < r * r) return std::nullopt;  // starts inside
    std::optional<Entry> best;
    auto take = [&best](const std::optional<Entry>& e) {
        if (e && (!best || e->t < best->t)) best = e;
    };
    const Vector3 oSide = o - axis * Dot(o, axis), dSide = d - axis * Dot(d, axis);
    const float a = Dot(dSide, dSide);
    if (a > 1e-12f) {
        const float b = Dot(oSide, dSide), c = Dot(oSide, oSide) - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float t = (-b - std::sqrt(disc)) / a;
            if (t >= 0 && std::fabs(Dot(o + d * t, axis)) <= halfHeight)
                take(Entry{t, (oSide + dSide * t) / r});
        }
    }
    take(IntoSphere(o, d, axis * halfHeight, r));
    take(IntoSphere(o, d, -axis * halfHeight, r));
    return best;
}

// Bullet's own ray test of one mesh or hull, front faces only.
struct OneObjectRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Where the ray first meets one collider within its length: boxes, spheres and capsules exactly, meshes and hulls
// by Bullet. The fraction is of the length. Without `out`, only whether it does.
bool RayMeets(const ColliderRecord& record, const Vector3& origin, const Vector3& direction, float length,
              Found* out) {
    const btTransform& world = record.object.getWorldTransform();
    const btCollisionShape* shape = record.object.getCollisionShape();
    const int type = shape->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE) {
        const btMatrix3x3& basis = world.getBasis();
        const Vector3 o = FromBullet(world.invXform(ToBullet(origin)));
        const Vector3 d = FromBullet(basis.transpose() * ToBullet(direction));
        std::optional<Entry> entry;
        if (type == BOX_SHAPE_PROXYTYPE)
            entry = IntoBox(o, d, FromBullet(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()));
        else if (type == SPHERE_SHAPE_PROXYTYPE)
            entry = IntoSphere(o, d, Vector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius());
        else {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            entry = IntoCapsule(o, d, capsule->getUpAxis(), capsule->getHalfHeight(), capsule->getRadius());
        }
        if (!entry || entry->t > length) return false;
        if (!out) return true;
        out->record = &record;
        out->fraction = entry->t / length;
        out->point = origin + direction * entry->t;
        out->normal = Normalize(FromBullet(basis * ToBullet(entry->normal)));
        out->triangle = -1;
        return true;
    }
    const btVector3 from = ToBullet(origin), to = ToBullet(origin + direction * length);
    OneObjectRay ray(from, to);
    ray.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion(0, 0, 0, 1), from), btTransform(btQuaternion(0, 0, 0, 1), to),
                                    const_cast<btCollisionObject*>(&record.object), shape, world, ray);
    if (!ray.hasHit()) return false;
    if (!out) return true;
    out->record = &record;
    out->fraction = ray.m_closestHitFraction;
    out->point = FromBullet(ray.m_hitPointWorld);
    out->normal = Normalize(FromBullet(ray.m_hitNormalWorld));
    out->triangle = record.meshTriangles.empty() ? -1 : MeshTriangleAt(record, ray.triangle);
    return true;
}

// Walks the broadphase along the ray, meeting each collider it passes. A ray that asks only whether anything is
// in the way stops looking at colliders once one is met.
struct RayWalk : btBroadphaseRayCallback, Hits {
    RayWalk(const Vector3& rayOrigin, const Vector3& unit, float rayLength, Accept filter)
        : origin(rayOrigin), direction(unit), length(rayLength), accept(std::move(filter)) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = unit[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / unit[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = rayLength;
    }
    Vector3 origin, direction;
    float length;
    Accept accept;
    btScalar nearest = 1;
    bool anyOnly = false;

    const ColliderRecord* met = nullptr;  // the first collider met, when only that is asked

    // Walks the broadphase along the ray. A nearest-hit walk looks no farther than the nearest hit so far; a walk
    // asking only whether anything is in the way ends at the first.
    void Run(const btDbvtBroadphase& broadphase) {
        const btVector3 from = ToBullet(origin), zero(0, 0, 0);
        WalkTrees(
            broadphase, from, m_rayDirectionInverse, m_signs, zero, zero,
            [this] { return nearestOnly ? std::min(m_lambda_max, nearest * length + ReachSlack) : m_lambda_max; },
            [this](const btBroadphaseProxy* proxy) { return process(proxy) && !(anyOnly && met); });
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (anyOnly) {
            if (met) return true;
            const ColliderRecord* record = Seen(proxy, accept);
            if (record && RayMeets(*record, origin, direction, length, nullptr)) met = record;
            return true;
        }
        const ColliderRecord* record = Seen(proxy, accept);
        if (!record) return true;
        Found hit;
        if (RayMeets(*record, origin, direction, length, &hit) && Keep(*record, hit.fraction, nearest))
            found[record->id] = hit;
        return true;
    }
};

// Whether the test object overlaps the collider: touching does not count.
struct Overlapping : btCollisionWorld::ContactResultCallback {
    bool overlapping = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() < 0) overlapping = true;
        return 0;
    }
};

struct SweepHits : btCollisionWorld::ConvexResultCallback, Hits {
    SweepHits(btCollisionWorld& collisionWorld, btCollisionObject* startObject, const Vector3& castDirection,
              float castLength, Accept filter)
        : world(collisionWorld), start(startObject), direction(castDirection), length(castLength),
          accept(std::move(filter)) {}
    btCollisionWorld& world;
    btCollisionObject* start;  // the cast shape where it begins, for the overlap test; null: none
    Vector3 direction;
    float length;
    Accept accept;
    ById<bool> startsInside;

    // A sphere's cast, from `from`, knows which boxes it cannot reach; zero for another shape.
    float sphereRadius = 0;
    Vector3 from{0, 0, 0};
    bool anyOnly = false;  // only whether anything is met: the walk ends at the first hit

    // A controller's sweep: its capsule where the sweep begins.
    const Mover* mover = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ColliderRecord* record = Seen(proxy, accept);
        if (!record) return false;
        if (sphereRadius > 0 && SphereMissesBox(*record)) return false;
        return !(mover && mover->MovesAwayFrom(record->object, ToBullet(direction)));
    }
    // Whether the swept sphere stays clear of a box by a wide margin: the path of its centre misses the box grown
    // by the radius and that margin on every side (which holds every point that near the box). Then Bullet's sweep
    // cannot meet it, and it is skipped without one.
    bool SphereMissesBox(const ColliderRecord& record) const {
        const btCollisionShape* shape = record.object.getCollisionShape();
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        constexpr float Clearance = 0.05f;  // metres: far beyond the sweep's own tolerances
        const btTransform& frame = record.object.getWorldTransform();
        const Vector3 a = FromBullet(frame.invXform(ToBullet(from)));
        const Vector3 d = FromBullet(frame.invXform(ToBullet(from + direction * length))) - a;
        const Vector3 reach = FromBullet(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()) +
                              Vector3(sphereRadius + Clearance);
        float enter = 0, leave = 1;  // along the path, a fraction of it
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < 1e-6f) {
                if (std::fabs(a[i]) > reach[i]) return true;
                continue;
            }
            float t0 = (-reach[i] - a[i]) / d[i], t1 = (reach[i] - a[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave) return true;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const ColliderRecord* record = Detail::ColliderOf(result.m_hitCollisionObject);
        if (!record || MeetsBackFace(*record, result.m_localShapeInfo, direction)) return m_closestHitFraction;
        if (start && result.m_hitFraction * length <= StartTolerance && StartsInside(*record))
            return m_closestHitFraction;
        if (!Keep(*record, result.m_hitFraction, m_closestHitFraction)) return m_closestHitFraction;
        if (anyOnly) {
            // Bullet's sweep looks at no further collider once the closest fraction is zero.
            m_closestHitFraction = 0;
            return 0;
        }
        Found& f = found[record->id];
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                    result.m_hitNormalLocal;
        f.normal = Normalize(FromBullet(normal));
        if (Dot(f.normal, direction) > 0) f.normal = -f.normal;
        f.point = FromBullet(result.m_hitPointLocal);
        f.triangle = MeshTriangle(*record, result.m_localShapeInfo);
        return m_closestHitFraction;
    }

    bool StartsInside(const ColliderRecord& record) {
        auto [it, made] = startsInside.try_emplace(record.id, false);
        if (made) {
            Overlapping test;
            world.contactPairTest(start, const_cast<btCollisionObject*>(&record.object), test);
            it->second = test.overlapping;
        }
        return it->second;
    }
};

// Bullet's convex sweep of a shape from one place to another, walking the broadphase by WalkTrees: the same
// colliders met in the same order, but the walk goes no farther than the closest hit so far (Bullet reports no hit
// as far or farther) and ends once that is zero.
void Sweep(const btDbvtBroadphase& broadphase, const btConvexShape& shape, const btTransform& from,
           const btTransform& to, btCollisionWorld::ConvexResultCallback& hits) {
    btVector3 castMin, castMax;
    {
        btTransform turn;
        turn.setIdentity();
        turn.setRotation(from.getRotation());
        if (from.getBasis() == to.getBasis()) {
            // A sweep that does not turn, as every sweep here: no turning to bound, the shape's own box.
            shape.getAabb(turn, castMin, castMax);
        } else {
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
            shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, castMin, castMax);
        }
    }
    const btVector3 path = to.getOrigin() - from.getOrigin();
    const btVector3 unit = path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = unit[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / unit[i];
        signs[i] = inverse[i] < 0;
    }
    const btScalar length = unit.dot(path);
    WalkTrees(
        broadphase, from.getOrigin(), inverse, signs, castMin, castMax,
        [&] { return std::min(length, hits.m_closestHitFraction * length + ReachSlack); },
        [&](const btBroadphaseProxy* proxy) {
            if (hits.m_closestHitFraction == 0) return false;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (hits.needsCollision(object->getBroadphaseHandle()))
                btCollisionWorld::objectQuerySingle(&shape, from, to, object, object->getCollisionShape(),
                                                    object->getWorldTransform(), hits, 0);
            return true;
        });
}

// The deepest contact of a test object with each collider it touches or overlaps.
struct Overlaps : btCollisionWorld::ContactResultCallback {
    Overlaps(const btCollisionObject& test, Accept filter) : self(test), accept(std::move(filter)) {}
    const btCollisionObject& self;
    Accept accept;
    struct Deepest {
        const ColliderRecord* record;
        float distance;
        Vector3 normal;  // toward the test object
    };
    ById<Deepest> found;
    // A controller's test, which keeps only contacts deeper than `depth`: its capsule, to skip the boxes it surely
    // overlaps less.
    const Mover* mover = nullptr;
    btScalar depth = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ColliderRecord* record = Seen(proxy, accept);
        return record && !(mover && mover->ShallowerThan(record->object, depth));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > 0) return 0;
        const bool selfFirst = a->getCollisionObject() == &self;
        const ColliderRecord* record = Detail::ColliderOf(selfFirst ? b->getCollisionObject() : a->getCollisionObject());
        if (!record) return 0;
        // Bullet's normal points from its second object toward its first.
        Vector3 normal = Normalize(FromBullet(point.m_normalWorldOnB));
        if (!selfFirst) normal = -normal;
        auto [it, made] = found.try_emplace(record->id, Deepest{record, point.getDistance(), normal});
        if (!made && point.getDistance() < it->second.distance) it->second = Deepest{record, point.getDistance(), normal};
        return 0;
    }
};

bool UnitDirection(const Vector3& direction, Vector3& unit) {
    const float length = Magnitude(direction);
    if (!(length > 1e-6f) || !std::isfinite(length)) return false;
    unit = direction / length;
    return true;
}

// A finite cast length; an unlimited cast reaches past everything in the world.
float CastLength(const btBroadphaseInterface& broadphase, const Vector3& origin, float maxDistance, float radius) {
    if (std::isfinite(maxDistance)) return maxDistance;
    btVector3 low, high;
    broadphase.getBroadphaseAabb(low, high);
    Vector3 reach = glm::max(glm::abs(origin - FromBullet(low)), glm::abs(origin - FromBullet(high)));
    return Magnitude(reach) + radius + 1.0f;
}

btTransform At(const Vector3& position) { return btTransform(btQuaternion(0, 0, 0, 1), ToBullet(position)); }

}  // namespace

RaycastHit PhysicsWorld::MakeHit(Collider* collider, const Vector3& point, const Vector3& normal, float distance,
                                 int triangle) {
    RaycastHit hit;
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.triangleIndex = triangle;
    hit._collider = collider;
    return hit;
}

std::vector<RaycastHit> PhysicsWorld::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                                              std::uint32_t layerMask, bool nearestOnly) {
    SyncIfAuto();
    Vector3 unit;
    if (!UnitDirection(direction, unit) || !(maxDistance > 0)) return {};
    const float length = CastLength(_impl->broadphase, origin, maxDistance, 0);
    RayWalk hits(origin, unit, length, ByMask(layerMask));
    hits.nearestOnly = nearestOnly;
    hits.Run(_impl->broadphase);
    std::vector<RaycastHit> result;
    for (const Found& f : hits.Sorted())
        result.push_back(MakeHit(f.record->collider, f.point, f.normal, f.fraction * length, f.triangle));
    if (nearestOnly && result.size() > 1) result.resize(1);
    return result;
}

std::vector<RaycastHit> PhysicsWorld::CastSphere(const Vector3& origin, float radius, const Vector3& direction,
                                                 float maxDistance, std::uint32_t layerMask, bool nearestOnly) {
    if (radius == 0) return CastRay(origin, direction, maxDistance, layerMask, nearestOnly);
    SyncIfAuto();
    Vector3 unit;
    if (!(radius > 0) || !UnitDirection(direction, unit) || !(maxDistance > 0)) return {};
    const float length = CastLength(_impl->broadphase, origin, maxDistance, radius);
    btSphereShape sphere(radius);
    btCollisionObject start;
    start.setCollisionShape(&sphere);
    start.setWorldTransform(At(origin));
    SweepHits hits(_impl->world, &start, unit, length, ByMask(layerMask));
    hits.nearestOnly = nearestOnly;
    hits.sphereRadius = radius;
    hits.from = origin;
    Sweep(_impl->broadphase, sphere, At(origin), At(origin + unit * length), hits);
    std::vector<RaycastHit> result;
    for (const Found& f : hits.Sorted())
        result.push_back(MakeHit(f.record->collider, f.point, f.normal, f.fraction * length, f.triangle));
    if (nearestOnly && result.size() > 1) result.resize(1);
    return result;
}

bool PhysicsWorld::AnyRayHit(const Vector3& origin, const Vector3& direction, float maxDistance,
                             std::uint32_t layerMask, const Detail::ColliderRecord** met) {
    SyncIfAuto();
    Vector3 unit;
    if (!UnitDirection(direction, unit) || !(maxDistance > 0)) return false;
    const float length = CastLength(_impl->broadphase, origin, maxDistance, 0);
    // Rays cast one after another often meet the same walls: the colliders that stopped the last few are tried
    // first, the latest first.
    auto& recent = _impl->recentRayBlockers;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const ColliderRecord* blocker = recent[i];
        if (!RayMeets(*blocker, origin, unit, length, nullptr) || !(LayerBit(blocker->layer()) & layerMask)) continue;
        if (i > 0)
            std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                        recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        if (met) *met = blocker;
        return true;
    }
    RayWalk hits(origin, unit, length, ByMask(layerMask));
    hits.anyOnly = true;
    hits.Run(_impl->broadphase);
    if (!hits.met) return false;
    if (met) *met = hits.met;
    if (recent.size() < Impl::RecentRayBlockers) recent.push_back(hits.met);
    else recent.back() = hits.met;
    std::rotate(recent.begin(), recent.end() - 1, recent.end());
    return true;
}

bool PhysicsWorld::AnySphereHit(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                std::uint32_t layerMask) {
    if (radius == 0) return AnyRayHit(origin, direction, maxDistance, layerMask);
    SyncIfAuto();
    Vector3 unit;
    if (!(radius > 0) || !UnitDirection(direction, unit) || !(maxDistance > 0)) return false;
    const float length = CastLength(_impl->broadphase, origin, maxDistance, radius);
    btSphereShape sphere(radius);
    btCollisionObject start;
    start.setCollisionShape(&sphere);
    start.setWorldTransform(At(origin));
    SweepHits hits(_impl->world, &start, unit, length, ByMask(layerMask));
    hits.nearestOnly = true;
    hits.anyOnly = true;
    hits.sphereRadius = radius;
    hits.from = origin;
    Sweep(_impl->broadphase, sphere, At(origin), At(origin + unit * length), hits);
    return !hits.found.empty();
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                           RaycastHit* hit) {
    if (!hit) return AnyRayHit(origin, direction, maxDistance, layerMask);
    auto hits = CastRay(origin, direction, maxDistance, layerMask, true);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

bool PhysicsWorld::RayBlocker(const Vector3& origin, const Vector3& direction, float maxDistance,
                              std::uint32_t layerMask, Collider*& blocker) {
    const ColliderRecord* met = nullptr;
    const bool blocked = AnyRayHit(origin, direction, maxDistance, layerMask, &met);
    blocker = met ? met->collider : nullptr;
    return blocked;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 std::uint32_t layerMask) {
    return CastRay(origin, direction, maxDistance, layerMask, false);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                              std::uint32_t layerMask, RaycastHit* hit) {
    if (!hit) return AnySphereHit(origin, radius, direction, maxDistance, layerMask);
    auto hits = CastSphere(origin, radius, direction, maxDistance, layerMask, true);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, std::uint32_t layerMask) {
    return CastSphere(origin, radius, direction, maxDistance, layerMask, false);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius, std::uint32_t layerMask) {
    SyncIfAuto();
    if (!(radius >= 0)) return {};
    btSphereShape sphere(radius);
    btCollisionObject test;
    test.setCollisionShape(&sphere);
    test.setWorldTransform(At(position));
    Overlaps overlaps(test, ByMask(layerMask));
    _impl->world.contactTest(&test, overlaps);
    std::vector<Collider*> result;
    for (const auto& [id, d] : overlaps.found) result.push_back(d.record->collider);
    return result;
}

bool PhysicsWorld::SweepController(const CharacterController& controller, const Vector3& centre, const Vector3& motion,
                                   SweepHit& hit) {
    ColliderRecord* record = controller._record;
    if (!record) return false;
    if (record->shapeDirty) _impl->RebuildShape(*record);
    Vector3 unit;
    if (!record->sweepShape || !UnitDirection(motion, unit)) return false;
    const float length = Magnitude(motion);
    SweepHits hits(_impl->world, nullptr, unit, length, SolidFor(*record));
    hits.nearestOnly = true;
    const Mover mover = MoverAt(static_cast<const btCapsuleShape&>(*record->sweepShape), centre);
    hits.mover = &mover;
    Sweep(_impl->broadphase, static_cast<const btConvexShape&>(*record->sweepShape), At(centre), At(centre + motion),
          hits);
    const Found* nearest = hits.Nearest();
    if (!nearest) return false;
    const Found& f = *nearest;
    hit.distance = f.fraction * length;
    hit.point = f.point;
    hit.normal = f.normal;
    hit.collider = f.record->collider;
    return true;
}

bool PhysicsWorld::ControllerSurface(const CharacterController& controller, const Vector3& point, const Vector3& away,
                                     Vector3& normal) {
    ColliderRecord* record = controller._record;
    if (!record) return false;
    const Vector3 origin = point + away * ProbeAside + Vector3(0, ProbeRise, 0);
    RayWalk probe(origin, Vector3(0, -1, 0), 2 * ProbeRise, SolidFor(*record));
    probe.nearestOnly = true;
    probe.Run(_impl->broadphase);
    const Found* nearest = probe.Nearest();
    if (!nearest) return false;
    normal = nearest->normal;
    return true;
}

std::vector<Vector3> PhysicsWorld::ControllerPenetrations(const CharacterController& controller, const Vector3& centre) {
    ColliderRecord* record = controller._record;
    if (!record) return {};
    if (record->shapeDirty) _impl->RebuildShape(*record);
    if (!record->sweepShape) return {};
    btCollisionObject test;
    test.setCollisionShape(record->sweepShape.get());
    test.setWorldTransform(At(centre));
    Overlaps overlaps(test, SolidFor(*record));
    const Mover mover = MoverAt(static_cast<const btCapsuleShape&>(*record->sweepShape), centre);
    overlaps.mover = &mover;
    overlaps.depth = RecoveryTolerance;
    _impl->world.contactTest(&test, overlaps);
    std::vector<Vector3> out;
    for (const auto& [id, d] : overlaps.found)
        if (d.distance < -RecoveryTolerance) out.push_back(d.normal * -d.distance);
    return out;
}

}  // namespace Engine
