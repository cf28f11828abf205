// The physics world: colliders and bodies joining and leaving, their Bullet shapes, keeping them in line with their
// transforms, and the fixed step.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/SphereCollider.h"

namespace Engine {

using Detail::BodyRecord;
using Detail::ColliderRecord;
using Detail::FromBullet;
using Detail::ObjectKind;
using Detail::ProxyKind;
using Detail::ToBullet;

namespace {

// Keeps one Bullet world in line with the engine's colliders and bodies. Add gives a component a
// record, and the component points back to it until Remove. Each collider has a collision object
// of its own; a body also gets a btRigidBody whose compound holds the shapes of its non-trigger
// colliders. Shape and body changes mark records dirty, and Sync later rebuilds or moves what is
// stale, colliders before bodies. Step syncs, hands over forces and moves, simulates, writes the
// poses to the transforms, syncs again and then updates contacts and triggers.
std::unique_ptr<PhysicsWorld>& TheWorld() {
    static std::unique_ptr<PhysicsWorld> world;
    return world;
}

constexpr float MinimumExtent = 1e-4f;  // metres; a shape never shrinks to nothing
constexpr float BoxMargin = 0.001f;     // metres
// Bullet lets a body fall asleep once its linear and angular speeds have both stayed below these
// limits for a while.
constexpr float SleepLinearSpeed = 0.1f;
constexpr float SleepAngularSpeed = 0.1f;

Vector3 Abs(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

float MaxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }

btTransform MakeTransform(const Quaternion& rotation, const Vector3& origin) {
    return btTransform(ToBullet(rotation), ToBullet(origin));
}

// The collider's offset from its object's origin, in the object's space; meshes have none.
Vector3 LocalCenter(const Collider* collider) {
    if (auto* c = ComponentCast<CharacterController>(collider)) return c->center();
    if (auto* c = ComponentCast<BoxCollider>(collider)) return c->center();
    if (auto* c = ComponentCast<SphereCollider>(collider)) return c->center();
    if (auto* c = ComponentCast<CapsuleCollider>(collider)) return c->center();
    return Vector3(0, 0, 0);
}

// The shape's pose in the world: a controller's capsule stays upright.
btTransform ShapeTransform(const ColliderRecord& record) {
    // The centre is scaled in the object's own axes, then turned, then moved. With position (5, 0,
    // 0), centre (1, 0, 0), scale 2 and a half turn about y it lands at (3, 0, 0). A controller's
    // centre turns with the object too, though its capsule does not.
    Vector3 centre = record.position + record.rotation * (LocalCenter(record.collider) * record.scale);
    if (record.kind == ProxyKind::Controller) return MakeTransform(Quaternion(1, 0, 0, 0), centre);
    return MakeTransform(record.rotation, centre);
}

// The cylinder length leaves out the two round caps, as Bullet expects. An axis other than 0 or 2
// gives a capsule along y.
std::unique_ptr<btCollisionShape> CapsuleAlong(int axis, float radius, float cylinder) {
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

// The two caps together make one full sphere. Radius 1 with a cylinder of 2 gives 2 pi + 4/3 pi,
// about 10.47.
float CapsuleVolume(float radius, float cylinder) {
    return Pi * radius * radius * cylinder + 4.0f / 3.0f * Pi * radius * radius * radius;
}

std::unique_ptr<btCollisionShape> MeshShape(const MeshCollider& collider, const Vector3& scale, ColliderRecord& record) {
    // The old shape may still refer to this triangle data, so RebuildShape takes the object out of
    // the world and drops the body's compound before it gets here.
    record.meshData.reset();
    record.meshTriangles.clear();
    record.meshNormals.clear();
    const Mesh* mesh = collider.sharedMesh();
    if (!mesh || mesh->vertices.empty()) return std::make_unique<btEmptyShape>();
    std::vector<btVector3> points;
    points.reserve(mesh->vertices.size());
    for (const Vector3& v : mesh->vertices) points.push_back(ToBullet(v * scale));
    Bounds box(mesh->vertices.front() * scale, Vector3(0, 0, 0));
    for (const Vector3& v : mesh->vertices) box.Encapsulate(v * scale);
    const Vector3 size = box.size();
    // The volume of the bounding box stands in for that of the mesh; RebuildBody uses it to share
    // out the mass. A flat mesh lying along an axis plane counts as zero.
    record.volume = size.x * size.y * size.z;

    if (collider.convex()) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds, which are then worked out once after the last point
        // instead of once per point.
        for (const btVector3& p : points) hull->addPoint(p, false);
        hull->recalcLocalAabb();
        hull->setMargin(0);  // the hull itself, not a rounded copy grown by a margin
        return hull;
    }
    // A mirroring scale turns every triangle over; swapping two corners keeps the front faces outside.
    const int flips = (scale.x < 0) + (scale.y < 0) + (scale.z < 0);
    // A scale of (-1, 1, 1) mirrors, while (-1, -1, 1) amounts to a half turn and leaves the
    // winding right, so only an odd number of negative axes counts.
    const bool mirrored = flips % 2 == 1;
    auto triangles = std::make_unique<btTriangleMesh>();
    const int count = static_cast<int>(points.size());
    int skipped = 0;
    // One or two indices left over after the last full triple are ignored.
    for (std::size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        int a = mesh->triangles[i], b = mesh->triangles[i + 1], c = mesh->triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++skipped;
            continue;
        }
        if (mirrored) std::swap(b, c);
        const btVector3& pa = points[static_cast<std::size_t>(a)];
        const btVector3& pb = points[static_cast<std::size_t>(b)];
        const btVector3& pc = points[static_cast<std::size_t>(c)];
        triangles->addTriangle(pa, pb, pc);
        // Bullet numbers only the triangles it was given, so this maps its index back to the
        // mesh's own. If triangle 1 of three is skipped, the list is 0, 2.
        record.meshTriangles.push_back(static_cast<int>(i / 3));
        // Taken from the scaled corners after any swap, so the normal agrees with the side Bullet
        // sees as the front.
        record.meshNormals.push_back(Normalize(FromBullet((pb - pa).cross(pc - pa))));
    }
    if (skipped > 0)
        Debug::LogError("MeshCollider on " + collider.sceneObject()->name() + ": " + std::to_string(skipped) +
                        " triangles index vertices that do not exist and are left out");
    if (triangles->getNumTriangles() == 0) return std::make_unique<btEmptyShape>();
    // The shape keeps a pointer to the triangles and does not copy them, so the record must own
    // them as long as the shape lives. Moving the unique_ptr into the record leaves their address
    // unchanged.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
    shape->setMargin(0);
    record.meshData = std::move(triangles);
    return shape;
}

// Builds from the scale stored in the record, so the caller must have updated that first. Besides
// returning the shape it sets the volume that RebuildBody weighs the collider by, and a controller
// also gets its sweep shape.
std::unique_ptr<btCollisionShape> BuildShape(ColliderRecord& record) {
    const Vector3 scale = record.scale;
    const Vector3 size = Abs(scale);
    record.sweepShape.reset();
    if (auto* c = dynamic_cast<CharacterController*>(record.collider)) {
        // The radius follows the wider of x and z, and the height includes the caps. Radius 0.5,
        // height 2 and scale (1, 2, 1) give a cylinder of 4 - 1 = 3. A height shorter than the
        // caps leaves a cylinder of zero, which is a sphere.
        float radius = std::max(MinimumExtent, c->radius() * std::max(size.x, size.z));
        float cylinder = std::max(0.0f, c->height() * size.y - 2 * radius);
        record.volume = CapsuleVolume(radius, cylinder);
        // The skin widens the radius alone, but as the caps grow with it, the sweep capsule is
        // also taller by twice the skin width.
        record.sweepShape = std::make_unique<btCapsuleShape>(radius + std::max(0.0f, c->skinWidth()), cylinder);
        return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
    if (auto* c = dynamic_cast<BoxCollider*>(record.collider)) {
        // Bullet wants half extents, and they must be positive: size 2 with scale -3 gives 3, and
        // a flat side gets the minimum.
        Vector3 half = glm::max(Abs(c->size() * scale) * 0.5f, Vector3(MinimumExtent));
        record.volume = 8 * half.x * half.y * half.z;
        auto box = std::make_unique<btBoxShape>(ToBullet(half));
        // Sweeps and contacts round a box's edges by its margin; a small one keeps them close to sharp.
        box->setMargin(std::min(BoxMargin, 0.5f * std::min(half.x, std::min(half.y, half.z))));
        return box;
    }
    if (auto* c = dynamic_cast<SphereCollider*>(record.collider)) {
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 with scale (1, 3,
        // 2) becomes 1.5.
        float radius = std::max(MinimumExtent, std::fabs(c->radius()) * MaxComponent(size));
        record.volume = 4.0f / 3.0f * Pi * radius * radius * radius;
        return std::make_unique<btSphereShape>(radius);
    }
    if (auto* c = dynamic_cast<CapsuleCollider*>(record.collider)) {
        int axis = std::clamp(c->direction(), 0, 2);
        // The remainders pick the two axes across the capsule: for axis 1 they are 2 and 0, for
        // axis 2 they are 0 and 1.
        float across = std::max(size[(axis + 1) % 3], size[(axis + 2) % 3]);
        float radius = std::max(MinimumExtent, std::fabs(c->radius()) * across);
        float cylinder = std::max(0.0f, c->height() * size[axis] - 2 * radius);
        record.volume = CapsuleVolume(radius, cylinder);
        return CapsuleAlong(axis, radius, cylinder);
    }
    if (auto* c = dynamic_cast<MeshCollider*>(record.collider)) return MeshShape(*c, scale, record);
    // A collider of another type takes part with an empty shape and adds no weight to its body.
    record.volume = 0;
    return std::make_unique<btEmptyShape>();
}

// The pose of a transform relative to an ancestor, from the local poses in between: it stays exactly the same
// while the ancestor moves, which tells a child collider that moved on its body from one carried by it.
std::pair<Vector3, Quaternion> ChainPose(const Transform* child, const Transform* ancestor) {
    Vector3 position(0, 0, 0);
    Quaternion rotation(1, 0, 0, 0);
    // Walks up from the child and stops below the ancestor, whose own pose and scale stay out of
    // the result. A child at (1, 0, 0) under a parent at (0, 3, 0) with scale 2 comes out at (2,
    // 3, 0). A collider on the body's own object gives the identity pose.
    for (const Transform* t = child; t && t != ancestor; t = t->parent()) {
        position = t->localRotation() * (t->localScale() * position) + t->localPosition();
        rotation = t->localRotation() * rotation;
    }
    return {position, rotation};
}

}  // namespace

bool Detail::LayersCollide(int a, int b) { return !Layers::GetIgnoreLayerCollision(a, b); }

// Bullet asks this when two bounds begin to overlap, so it decides only by what the objects are.
// Two bodies may pair, and so may a body and a collider that has no body. Attached colliders are
// left out because their body's compound already stands for them. Layers and triggers can change
// while a pair lasts, so the dispatcher tests those.
bool Detail::PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const bool bodyA = KindOf(a) == ObjectKind::Body, bodyB = KindOf(b) == ObjectKind::Body;
    if (bodyA && bodyB) return true;
    if (!bodyA && !bodyB) return false;
    const ColliderRecord* c = ColliderOf(bodyA ? b : a);
    return c && c->kind != ProxyKind::Attached;
}

// Asked for each overlapping pair during a step, so a change to the layer matrix or to a trigger
// flag counts from the next one. At least one side must be a dynamic body, and triggers get no
// contact response here. What passes still goes through Bullet's own test, which drops pairs where
// both sides are asleep.
bool Detail::Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    const BodyRecord* a = BodyOf(body0);
    const BodyRecord* b = BodyOf(body1);
    if (!a && !b) return false;
    if (a && b) {
        if (!a->dynamic() && !b->dynamic()) return false;
        if (!LayersCollide(a->layer(), b->layer())) return false;
    } else {
        const BodyRecord* body = a ? a : b;
        const ColliderRecord* other = ColliderOf(a ? body1 : body0);
        if (!other || other->kind == ProxyKind::Attached || other->collider->isTrigger()) return false;
        if (!body->dynamic() || !LayersCollide(body->layer(), other->layer())) return false;
    }
    return btCollisionDispatcher::needsCollision(body0, body1);
}

PhysicsWorld::Impl::Impl() {
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    world.setGravity(ToBullet(gravity));
    // Changes queued before this world existed concern nothing in it.
    Transform::TakeWatchedChanges(changedTransforms);
    changedTransforms.clear();
}

// Takes the body out of the simulation and marks it for rebuilding at the next sync. This must
// come before a child's shape is replaced, as the compound points to it. The btRigidBody itself is
// kept, with the empty shape in place of the freed compound, so that RebuildBody can still read
// its velocities and sleep state. Calling it twice changes nothing more.
void PhysicsWorld::Impl::Unbuild(BodyRecord& body) {
    if (body.rigid && body.rigid->isInWorld()) world.removeRigidBody(body.rigid.get());
    if (body.rigid) body.rigid->setCollisionShape(&body.empty);
    body.compound.reset();
    body.dirty = true;
    bodiesDirty = true;
}

// One entry per transform holds any number of colliders and one body, so CollectMoved finds
// everything on a changed transform with a single lookup.
void PhysicsWorld::Impl::Track(Transform* transform, ColliderRecord* collider, BodyRecord* body) {
    Followed& entry = followed[transform];
    if (collider) entry.colliders.push_back(collider);
    if (body) entry.body = body;
    transform->Watch();
}

// The caller passes null for the part that stays. The entry goes once neither colliders nor a body
// are left; after that CollectMoved passes over the transform even if it is still reported as
// changed.
void PhysicsWorld::Impl::Untrack(const Transform* transform, const ColliderRecord* collider, const BodyRecord* body) {
    auto it = followed.find(transform);
    if (it == followed.end()) return;
    Followed& entry = it->second;
    if (collider) std::erase(entry.colliders, collider);
    if (body && entry.body == body) entry.body = nullptr;
    if (entry.colliders.empty() && !entry.body) followed.erase(it);
}

// Bullet's world holds plain pointers to these objects, so they leave it while both sides are
// still alive.
PhysicsWorld::Impl::~Impl() {
    for (auto& body : bodies)
        if (body->rigid && body->rigid->isInWorld()) world.removeRigidBody(body->rigid.get());
    for (auto& record : colliders)
        if (record->inWorld) world.removeCollisionObject(&record->object);
}

PhysicsWorld* PhysicsWorld::current() { return TheWorld().get(); }
// If a world already exists, the new one is built first and the old one destroyed after it.
void PhysicsWorld::Create() { TheWorld() = std::make_unique<PhysicsWorld>(); }
void PhysicsWorld::Destroy() { TheWorld().reset(); }

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (none should) forget their records.
    for (auto& record : _impl->colliders) record->collider->_record = nullptr;
    for (auto& body : _impl->bodies) body->body->_record = nullptr;
}

Vector3 PhysicsWorld::gravity() const { return _impl->gravity; }

void PhysicsWorld::gravity(const Vector3& value) {
    _impl->gravity = value;
    // Bullet passes over bodies flagged with BT_DISABLE_WORLD_GRAVITY, so those with useGravity
    // off keep their zero gravity.
    _impl->world.setGravity(ToBullet(value));
}

bool PhysicsWorld::autoSyncTransforms() const { return _impl->autoSyncTransforms; }
void PhysicsWorld::autoSyncTransforms(bool value) { _impl->autoSyncTransforms = value; }

// Membership.

BodyRecord* PhysicsWorld::Impl::FindBody(const Collider* collider) const {
    // A controller never joins a body, even below one. For others the nearest body wins, starting
    // at the collider's own object; a Rigidbody that has no record is passed over and the search
    // goes on upwards.
    if (dynamic_cast<const CharacterController*>(collider)) return nullptr;
    for (const Transform* t = collider->transform(); t; t = t->parent())
        if (const Rigidbody* body = t->sceneObject()->GetComponent<Rigidbody>())
            if (body->_record) return body->_record;
    return nullptr;
}

// Tells whether the last body search would still give the same answer, without asking each
// ancestor for its components. No body may have joined or left since, and the chain of ancestors
// must match pointer by pointer; a longer or shorter chain fails.
bool PhysicsWorld::Impl::BodySearchHolds(const ColliderRecord& record) const {
    if (record.bodySearchChanges != bodyChanges) return false;
    const std::vector<const Transform*>& chain = record.bodySearchChain;
    std::size_t i = 0;
    for (const Transform* t = record.collider->transform(); t; t = t->parent(), ++i)
        if (i == chain.size() || chain[i] != t) return false;
    return i == chain.size();
}

// The stored transforms serve for comparison alone and are not followed later.
void PhysicsWorld::Impl::RememberBodySearch(ColliderRecord& record) const {
    record.bodySearchChanges = bodyChanges;
    record.bodySearchChain.clear();
    for (const Transform* t = record.collider->transform(); t; t = t->parent()) record.bodySearchChain.push_back(t);
}

// Looks up the collider's body again and does nothing when it is the same; Add has already set the
// right kind for a collider with no body. On a change both bodies are unbuilt, as one loses a
// shape and the other gains it.
void PhysicsWorld::Impl::Attach(ColliderRecord& record) {
    BodyRecord* body = FindBody(record.collider);
    if (body == record.body) return;
    if (record.body) Unbuild(*record.body);
    record.body = body;
    if (body) Unbuild(*body);
    ProxyKind kind = body ? ProxyKind::Attached
                          : (dynamic_cast<CharacterController*>(record.collider) ? ProxyKind::Controller
                                                                                 : ProxyKind::Static);
    if (kind == record.kind) return;
    record.kind = kind;
    // The broadphase decided this object's pairs by its old part; joining again lets it decide afresh.
    if (record.inWorld) {
        world.removeCollisionObject(&record.object);
        // AllFilter opens Bullet's group masks fully, leaving the choice of pairs to the pair
        // filter and the dispatcher.
        world.addCollisionObject(&record.object, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    }
}

// The order matters: the body's compound points to the old shape, so it goes first, and the object
// leaves the world so that its pairs and cached contacts with the old shape go too. Joining again
// works out fresh bounds. During Add the object is not in the world yet, so both of those steps
// are skipped.
void PhysicsWorld::Impl::RebuildShape(ColliderRecord& record) {
    if (record.body) Unbuild(*record.body);
    if (record.inWorld) world.removeCollisionObject(&record.object);
    record.shape = BuildShape(record);
    record.object.setCollisionShape(record.shape.get());
    record.shapeDirty = false;
    record.object.setWorldTransform(ShapeTransform(record));
    if (record.inWorld)
        world.addCollisionObject(&record.object, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::PlaceCollider(ColliderRecord& record) {
    record.object.setWorldTransform(ShapeTransform(record));
    // Refreshes the bounds at once, so queries made before the next step find the collider at its
    // new place.
    if (record.inWorld) world.updateSingleAabb(&record.object);
}

// Adding a collider that already has a record does nothing. Attach and RebuildShape run while the
// object is still outside the world, so it joins once, with its final kind, shape and pose.
void PhysicsWorld::Add(Collider* collider) {
    if (!collider || collider->_record) return;
    auto owned = std::make_unique<ColliderRecord>();
    ColliderRecord& record = *owned;
    record.collider = collider;
    record.id = collider->GetInstanceID();
    record.kind = dynamic_cast<CharacterController*>(collider) ? ProxyKind::Controller : ProxyKind::Static;
    record.object.setUserPointer(&record);
    // The index tells collider objects from rigid bodies, and with it what type of record the user
    // pointer leads to.
    record.object.setUserIndex(static_cast<int>(ObjectKind::Collider));
    record.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    const Transform* t = collider->transform();
    record.position = t->position();
    record.rotation = t->rotation();
    record.scale = t->lossyScale();
    collider->_record = &record;
    // The slot is the record's index in the tracked list, read just before the entry is pushed.
    record.slot = _impl->tracked.size();
    _impl->colliders.push_back(std::move(owned));
    _impl->tracked.push_back({t, t->parent(), record.position, record.rotation, record.scale, &record});
    _impl->Track(collider->transform(), &record, nullptr);
    _impl->Attach(record);
    _impl->RebuildShape(record);
    record.inWorld = true;
    _impl->world.addCollisionObject(&record.object, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

// Everything that points to the record is cleared before the record is freed: the body's compound,
// Bullet's world, the component, the recent ray blockers and the tracking entry. The body is
// unbuilt first because its compound uses this collider's shape.
void PhysicsWorld::Remove(Collider* collider, bool withCalls) {
    if (!collider || !collider->_record) return;
    ColliderRecord* record = collider->_record;
    if (record->body) _impl->Unbuild(*record->body);
    if (record->inWorld) _impl->world.removeCollisionObject(&record->object);
    collider->_record = nullptr;
    std::erase(_impl->recentRayBlockers, record);
    auto& tracked = _impl->tracked;
    _impl->Untrack(tracked[record->slot].transform, record, nullptr);
    tracked.erase(tracked.begin() + static_cast<std::ptrdiff_t>(record->slot));
    // The entries behind the removed one move down by one: after removing slot 2 of 5, the old 3
    // and 4 become 2 and 3. A stale slot would make the next sync read another collider's entry.
    for (std::size_t i = record->slot; i < tracked.size(); ++i) tracked[i].record->slot = i;
    auto& list = _impl->colliders;
    list.erase(std::find_if(list.begin(), list.end(), [record](const auto& r) { return r.get() == record; }));
    // Last, as the exit calls run game code; the world no longer holds the collider by then.
    _impl->EndPairsOf(collider, withCalls);
}

// Only marks the shape, so several changes before the next sync cost one rebuild. The body is
// unbuilt at once and stays out of the simulation until that sync.
void PhysicsWorld::ShapeChanged(Collider* collider) {
    if (!collider || !collider->_record) return;
    collider->_record->shapeDirty = true;
    _impl->shapesDirty = true;
    if (collider->_record->body) _impl->Unbuild(*collider->_record->body);
}

void PhysicsWorld::Add(Rigidbody* body) {
    if (!body || body->_record) return;
    auto owned = std::make_unique<BodyRecord>();
    BodyRecord& record = *owned;
    record.body = body;
    record.transform = body->transform();
    // Numbers the bodies in the order they joined, which Sync uses to sort the pending ones.
    record.order = ++_impl->bodiesJoined;
    record.position = body->transform()->position();
    record.rotation = body->transform()->rotation();
    body->_record = &record;
    // Makes each remembered body search stale, so the next step looks again.
    ++_impl->bodyChanges;
    _impl->bodies.push_back(std::move(owned));
    _impl->bodiesDirty = true;
    _impl->Track(body->transform(), nullptr, &record);
    // Attach searches again from each collider, so one that is nearer to another body stays with
    // that body. The record must already be set on the component, or the search would pass this
    // body over.
    for (Collider* c : body->GetComponentsInChildren<Collider>(true))
        if (c->_record) _impl->Attach(*c->_record);
}

void PhysicsWorld::Remove(Rigidbody* body) {
    if (!body || !body->_record) return;
    BodyRecord* record = body->_record;
    if (record->rigid) {
        // The velocities go back to the component, where RebuildBody picks them up if the body
        // joins again.
        body->_velocity = FromBullet(record->rigid->getLinearVelocity());
        body->_angularVelocity = FromBullet(record->rigid->getAngularVelocity());
        if (record->rigid->isInWorld()) _impl->world.removeRigidBody(record->rigid.get());
    }
    // Cleared before the searches below, so that FindBody passes over the leaving body.
    body->_record = nullptr;
    ++_impl->bodyChanges;
    _impl->Untrack(record->transform, nullptr, record);
    std::vector<ColliderRecord*> carried;
    for (auto& c : _impl->colliders)
        if (c->body == record) carried.push_back(c.get());
    // The links are cut before the record is freed; the new owners are looked for only afterwards.
    for (ColliderRecord* c : carried) c->body = nullptr;
    auto& list = _impl->bodies;
    list.erase(std::find_if(list.begin(), list.end(), [record](const auto& r) { return r.get() == record; }));
    // Its colliders stay, as static ones or on a body further up.
    for (ColliderRecord* c : carried) {
        BodyRecord* outer = _impl->FindBody(c->collider);
        c->body = outer;
        if (outer) _impl->Unbuild(*outer);
        // Controllers cannot be among these, as FindBody gives them no body, so Static is right
        // for those without an outer one.
        ProxyKind kind = outer ? ProxyKind::Attached : ProxyKind::Static;
        if (kind != c->kind && c->inWorld) {
            // The kind is set before joining again because the pair filter reads it as the object
            // enters the broadphase.
            c->kind = kind;
            _impl->world.removeCollisionObject(&c->object);
            _impl->world.addCollisionObject(&c->object, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        }
        c->kind = kind;
    }
}

void PhysicsWorld::BodyDestroyed() { ++_impl->bodyChanges; }

void PhysicsWorld::BodyChanged(Rigidbody* body) {
    // A change to a body's settings rebuilds it whole at the next sync; its velocities and sleep
    // state are carried over.
    if (body && body->_record) _impl->Unbuild(*body->_record);
}

// Bodies.

void PhysicsWorld::Impl::PlaceBody(BodyRecord& record, const Vector3& position, const Quaternion& rotation,
                                   bool teleport) {
    record.position = position;
    record.rotation = rotation;
    if (!record.rigid) return;
    // Bullet places a body by its centre of mass, not by the object's origin. At position (0, 1,
    // 0) with a centre of mass of (0, 0.5, 0) and no rotation, the frame sits at (0, 1.5, 0).
    btTransform frame = MakeTransform(rotation, position + rotation * record.centerOfMass);
    record.rigid->setWorldTransform(frame);
    // Bullet derives a kinematic body's speed from the gap between this pose and the world pose. A
    // teleport closes the gap; without it the move counts as motion.
    if (teleport) record.rigid->setInterpolationWorldTransform(frame);
    if (record.rigid->isInWorld()) world.updateSingleAabb(record.rigid.get());
    record.rigid->activate(true);
}

// Makes a new btRigidBody from the component's settings and the colliders now attached. It reads
// the colliders' world poses from Bullet, so they must be in line first, which is why Sync visits
// them before the bodies.
void PhysicsWorld::Impl::RebuildBody(BodyRecord& record) {
    Rigidbody* body = record.body;
    const Transform* t = body->transform();
    const Vector3 position = t->position();
    const Quaternion rotation = t->rotation();
    const Quaternion toBody = Inverse(rotation);

    Vector3 velocity = body->_velocity, angular = body->_angularVelocity;
    bool sleeping = false;
    if (record.rigid) {
        // A body already simulated goes on with its live velocities; the component's stored ones
        // serve a body built for the first time.
        velocity = FromBullet(record.rigid->getLinearVelocity());
        angular = FromBullet(record.rigid->getAngularVelocity());
        sleeping = record.rigid->getActivationState() == ISLAND_SLEEPING;
        if (record.rigid->isInWorld()) world.removeRigidBody(record.rigid.get());
    }

    record.children.clear();
    record.childPoses.clear();
    for (auto& c : colliders)
        if (c->body == &record && !c->collider->isTrigger()) record.children.push_back(c.get());
    // Sorting by id gives the compound the same child order whatever order the colliders joined
    // in.
    std::sort(record.children.begin(), record.children.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });

    // Each child's shape pose in the body object's frame, and the centre of mass as their volume-weighted middle.
    struct Child {
        Vector3 position;
        Quaternion rotation;
        float volume;
    };
    std::vector<Child> placed;
    float totalVolume = 0;
    Vector3 weighted(0, 0, 0);
    for (ColliderRecord* c : record.children) {
        // The body's position and rotation are taken out again: a shape at (12, 0, 0) on an
        // unrotated body at (10, 0, 0) is kept at (2, 0, 0).
        const btTransform& w = c->object.getWorldTransform();
        Child child{toBody * (FromBullet(w.getOrigin()) - position), Normalize(toBody * FromBullet(w.getRotation())),
                    c->volume};
        placed.push_back(child);
        totalVolume += child.volume;
        weighted += child.position * child.volume;
        record.childPoses.push_back(ChainPose(c->collider->transform(), t));
    }
    // Volumes 1 at x = 0 and 3 at x = 4 put the centre at x = 3. Without any volume it stays at
    // the object's origin.
    record.centerOfMass = totalVolume > 0 ? weighted / totalVolume : Vector3(0, 0, 0);

    // Bullet takes a mass of zero to mean an immovable body, so a dynamic one keeps at least this
    // much.
    const float mass = std::max(1e-7f, body->mass());
    btVector3 inertia(1, 1, 1);
    record.compound.reset();
    btCollisionShape* shape = &record.empty;
    if (!record.children.empty()) {
        record.compound = std::make_unique<btCompoundShape>();
        // The diagonal of the summed inertia tensors about the centre of mass, in the body's axes.
        Vector3 diagonal(0, 0, 0);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Vector3 offset = placed[i].position - record.centerOfMass;
            record.compound->addChildShape(MakeTransform(placed[i].rotation, offset), record.children[i]->shape.get());
            // Mass is shared out by volume: 8 kilograms over volumes 1 and 3 give 2 and 6. If no
            // child has volume, each gets an equal part.
            const float share = totalVolume > 0 ? mass * placed[i].volume / totalVolume
                                                : mass / static_cast<float>(placed.size());
            btVector3 own(0, 0, 0);
            record.children[i]->shape->calculateLocalInertia(share, own);
            const glm::mat3 r = glm::mat3_cast(placed[i].rotation);
            for (int k = 0; k < 3; ++k) {
                float turned = 0;
                // The child's inertia is given in its own axes; weighting it by the squared parts
                // of those axes along axis k turns it into the body's.
                for (int j = 0; j < 3; ++j) turned += r[j][k] * r[j][k] * own[j];
                // The squared distance from axis k, for the parallel axis theorem. An offset of
                // (3, 4, 0) gives 16 about x, 9 about y and 25 about z.
                const float d2 = Dot(offset, offset) - offset[k] * offset[k];
                diagonal[k] += turned + share * d2;
            }
        }
        // Bullet reads zero inertia as no turning about that axis, hence the small minimum.
        inertia = ToBullet(glm::max(diagonal, Vector3(1e-7f)));
        shape = record.compound.get();
    }

    const bool kinematic = body->isKinematic();
    // No motion state is given, so Step sets and reads the world transform itself. A kinematic
    // body must have zero mass in Bullet.
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, nullptr, shape,
                                                  kinematic ? btVector3(0, 0, 0) : inertia);
    info.m_startWorldTransform = MakeTransform(rotation, position + rotation * record.centerOfMass);
    info.m_linearSleepingThreshold = SleepLinearSpeed;
    info.m_angularSleepingThreshold = SleepAngularSpeed;
    record.rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *record.rigid;
    rigid.setUserPointer(&record);
    rigid.setUserIndex(static_cast<int>(ObjectKind::Body));
    if (kinematic) {
        rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet does not work out the speed of a sleeping kinematic body, so this one is kept
        // awake.
        rigid.setActivationState(DISABLE_DEACTIVATION);
    } else {
        rigid.setLinearVelocity(ToBullet(velocity));
        rigid.setAngularVelocity(ToBullet(angular));
    }
    if (!body->useGravity()) {
        // This has to happen before the body joins, as joining gives the world's gravity to any
        // dynamic body without the flag.
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
    world.addRigidBody(&rigid, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // A new body starts awake; without this a rebuild would wake one that was at rest.
    if (sleeping && !kinematic) rigid.setActivationState(ISLAND_SLEEPING);
    record.position = position;
    record.rotation = rotation;
    record.dirty = false;
}

// Keeping Bullet in line with the transforms.

void PhysicsWorld::Impl::Follow(Detail::Tracked& entry, const Vector3& position, const Quaternion& rotation,
                                const Vector3& scale) {
    // Stores the new pose in both the record and its tracked entry, which must agree. A new scale
    // needs a new shape, and as RebuildShape also places the object, a plain move is handled only
    // otherwise.
    ColliderRecord& record = *entry.record;
    if (scale != record.scale) record.shapeDirty = true;
    const bool moved = position != record.position || rotation != record.rotation;
    entry.position = record.position = position;
    entry.rotation = record.rotation = rotation;
    entry.scale = record.scale = scale;
    if (record.shapeDirty) RebuildShape(record);
    else if (moved) PlaceCollider(record);
}

// Turns the changed transforms into lists of colliders and bodies to look at. A moved parent
// carries its children, so the walk goes down through the watched ones, using a stack kept between
// calls. The pending flags keep a record from being listed twice when both it and its parent
// changed. Sync empties the lists before it returns.
void PhysicsWorld::Impl::CollectMoved() {
    Transform::TakeWatchedChanges(changedTransforms);
    for (const Transform* changed : changedTransforms) {
        walk.assign(1, changed);
        while (!walk.empty()) {
            const Transform* t = walk.back();
            walk.pop_back();
            for (const Transform* child : t->children())
                if (child->watched()) walk.push_back(child);
            auto it = followed.find(t);
            if (it == followed.end()) continue;
            for (ColliderRecord* c : it->second.colliders) {
                if (!c->syncPending) {
                    c->syncPending = true;
                    pendingColliders.push_back(c);
                }
                // A collider moved on its body changes the body's compound.
                if (c->body && !c->body->syncPending) {
                    c->body->syncPending = true;
                    pendingBodies.push_back(c->body);
                }
            }
            if (BodyRecord* body = it->second.body; body && !body->syncPending) {
                body->syncPending = true;
                pendingBodies.push_back(body);
            }
        }
    }
}

void PhysicsWorld::Impl::Sync(bool fullStep) {
    if (shapesDirty) {
        shapesDirty = false;
        // Runs before the poses are read, so a rebuilt shape is first placed at the recorded pose
        // and moved below if its transform changed.
        for (std::size_t i = 0; i < colliders.size(); ++i)
            if (colliders[i]->shapeDirty) RebuildShape(*colliders[i]);
    }
    // Every query comes here first. Only the colliders and bodies whose transform or an ancestor changed since the
    // last sync are read, in the order they joined; a root's world pose is its local one.
    CollectMoved();
    const auto visit = [this](Detail::Tracked& entry, bool lookForBody) {
        ++syncVisits;
        const Transform* t = entry.transform;
        const Transform* parent = t->parent();
        if (parent != entry.parent || (lookForBody && parent && !BodySearchHolds(*entry.record))) {
            // A parented collider may have been moved under or out from a body; at a step, and whenever its
            // parent changed, look again. A step skips the look while the collider's ancestors and the world's
            // bodies are as they were at its last one.
            Attach(*entry.record);
            if (parent) RememberBodySearch(*entry.record);
            entry.parent = parent;
        }
        if (!entry.record->syncPending) return;
        entry.record->syncPending = false;
        if (!parent) {
            if (t->localPosition() == entry.position && t->localRotation() == entry.rotation &&
                t->localScale() == entry.scale)
                return;
            Follow(entry, t->localPosition(), t->localRotation(), t->localScale());
        } else {
            const Vector3 position = t->position();
            const Quaternion rotation = t->rotation();
            const Vector3 scale = t->lossyScale();
            if (position == entry.position && rotation == entry.rotation && scale == entry.scale) return;
            Follow(entry, position, rotation, scale);
        }
    };
    if (fullStep) {
        for (Detail::Tracked& entry : tracked) visit(entry, true);
    } else {
        // Changes arrive in the order they were made; sorting by slot restores the order in which
        // the colliders joined.
        std::sort(pendingColliders.begin(), pendingColliders.end(),
                  [](const ColliderRecord* a, const ColliderRecord* b) { return a->slot < b->slot; });
        for (ColliderRecord* c : pendingColliders) visit(tracked[c->slot], false);
    }
    pendingColliders.clear();

    const auto check = [this](BodyRecord& record) {
        ++syncVisits;
        record.syncPending = false;
        const Transform* t = record.body->transform();
        // The comparison is exact, which works because the chain is made of local poses and does
        // not change when the body itself moves.
        if (!record.dirty)
            for (std::size_t k = 0; k < record.children.size(); ++k)
                if (ChainPose(record.children[k]->collider->transform(), t) != record.childPoses[k]) {
                    record.dirty = true;
                    break;
                }
        if (record.dirty) {
            RebuildBody(record);
            return;
        }
        const Vector3 position = t->position();
        const Quaternion rotation = t->rotation();
        // A dynamic body moved by hand is teleported, while a kinematic one keeps its old
        // interpolation pose and so gets a speed from the move.
        if (position != record.position || rotation != record.rotation)
            PlaceBody(record, position, rotation, record.dynamic());
    };
    // Read after the colliders have been visited, as their rebuilds and attachments may have set
    // it just now.
    if (bodiesDirty) {
        // A rebuild waits: every body is looked at, as a collider's change may have unbuilt any of them.
        bodiesDirty = false;
        for (auto& record : bodies) check(*record);
    } else {
        std::sort(pendingBodies.begin(), pendingBodies.end(),
                  [](const BodyRecord* a, const BodyRecord* b) { return a->order < b->order; });
        for (BodyRecord* record : pendingBodies) check(*record);
    }
    pendingBodies.clear();
}

void PhysicsWorld::SyncTransforms() { _impl->Sync(false); }

std::uint64_t PhysicsWorld::syncVisits() const { return _impl->syncVisits; }

void PhysicsWorld::SyncIfAuto() {
    // When this is off, queries see the colliders as the last sync or step left them.
    if (_impl->autoSyncTransforms) _impl->Sync(false);
}

// The fixed step.

void PhysicsWorld::Step(float seconds) {
    Impl& impl = *_impl;
    // A step of no time leaves forces and pending moves waiting for the next real one.
    if (seconds <= 0) return;
    impl.Sync(true);
    for (auto& owned : impl.bodies) {
        BodyRecord& record = *owned;
        if (!record.rigid) continue;
        btRigidBody& rigid = *record.rigid;
        record.velocityBeforeStep = FromBullet(rigid.getLinearVelocity());
        // A move may set the position, the rotation or both; the missing part keeps its recorded
        // value.
        const Vector3 position = record.movePosition.value_or(record.position);
        const Quaternion rotation = record.moveRotation.value_or(record.rotation);
        if (!record.dynamic()) {
            // Bullet takes the kinematic body's speed from where it was to where it is put now.
            record.position = position;
            record.rotation = rotation;
            // The interpolation pose is left alone here on purpose: going 0.1 metres in a step of
            // 0.02 seconds reads as 5 metres per second.
            rigid.setWorldTransform(MakeTransform(rotation, position + rotation * record.centerOfMass));
        } else {
            if (record.movePosition || record.moveRotation) impl.PlaceBody(record, position, rotation, true);
            const bool pushed = record.force != Vector3(0) || record.torque != Vector3(0) ||
                                record.impulse != Vector3(0) || record.angularImpulse != Vector3(0);
            rigid.applyCentralForce(ToBullet(record.force));
            rigid.applyTorque(ToBullet(record.torque));
            rigid.applyCentralImpulse(ToBullet(record.impulse));
            rigid.applyTorqueImpulse(ToBullet(record.angularImpulse));
            // Waking depends on a real push; waking on every step would keep bodies from ever
            // falling asleep.
            if (pushed) rigid.activate(true);
        }
        // Cleared for kinematic bodies too, so nothing gathered in that state is released if the
        // body later becomes dynamic.
        record.force = record.torque = record.impulse = record.angularImpulse = Vector3(0, 0, 0);
    }

    // With zero substeps Bullet makes a single step of exactly this length, with no leftover time
    // and no interpolated poses.
    impl.world.stepSimulation(seconds, 0, seconds);

    for (auto& owned : impl.bodies) {
        BodyRecord& record = *owned;
        if (!record.rigid) continue;
        Transform* t = record.body->transform();
        if (record.dynamic()) {
            const btTransform& frame = record.rigid->getWorldTransform();
            const Quaternion rotation = Normalize(FromBullet(frame.getRotation()));
            // Undoes the shift to the centre of mass: a frame at (0, 1.5, 0) with the centre at
            // (0, 0.5, 0) puts the object at (0, 1, 0).
            const Vector3 position = FromBullet(frame.getOrigin()) - rotation * record.centerOfMass;
            // A body that did not move leaves its transform untouched, so a resting body causes no
            // work in the next sync.
            if (position != record.position || rotation != record.rotation) t->SetPositionAndRotation(position, rotation);
        } else if (record.movePosition || record.moveRotation) {
            t->SetPositionAndRotation(record.position, record.rotation);
        }
        record.movePosition.reset();
        record.moveRotation.reset();
        // What the transform reads back, so the next sync does not take rounding for a move by hand.
        record.position = t->position();
        record.rotation = t->rotation();
    }
    // Brings the colliders carried by moved bodies to their new poses before contacts and triggers
    // are worked out.
    impl.Sync(false);
    impl.UpdateContacts();
    impl.UpdateTriggers();
}

// Brings this one controller's collider in line at once, without a full sync. The next sync finds
// the pose already recorded and leaves it alone.
void PhysicsWorld::ControllerMoved(CharacterController& controller) {
    ColliderRecord* record = controller._record;
    if (!record) return;
    const Transform* t = controller.transform();
    _impl->Follow(_impl->tracked[record->slot], t->position(), t->rotation(), t->lossyScale());
}

}  // namespace Engine
