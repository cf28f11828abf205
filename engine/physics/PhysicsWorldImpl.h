// The physics world's Bullet side: the records behind colliders and bodies, the filters that apply the layer
// matrix, and the pair tables of the contact and trigger calls. Engine-internal: only engine/physics sources
// include it, so no game file sees a Bullet header.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeTraits.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

class CharacterController;
struct ControllerColliderHit;

namespace Detail {

inline btVector3 ToBullet(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBullet(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// What a Bullet object stands for, in its user index.
enum class ObjectKind : int { None = 0, Collider = 1, Body = 2 };

// How a collider's Bullet object takes part: a static one collides with bodies; an attached one moves with its body
// (whose compound shape holds it) and serves queries and triggers only; a controller's collides with bodies as a
// static obstacle that Move carries.
enum class ProxyKind { Static, Attached, Controller };

struct BodyRecord;

struct ColliderRecord {
    Collider* collider = nullptr;
    int id = 0;  // the collider's instance id: creation order
    ProxyKind kind = ProxyKind::Static;
    BodyRecord* body = nullptr;
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> meshData;  // a triangle mesh shape's own copy of the scaled triangles
    std::vector<int> meshTriangles;            // by Bullet's triangle index: the mesh's own triangle index
    std::vector<Vector3> meshNormals;          // by Bullet's triangle index: the front face's normal, unrotated
    std::unique_ptr<btConvexShape> sweepShape;  // a controller's capsule grown by its skin
    float volume = 0;                           // cubic metres, for the body's mass spread
    // The transform's world pose and scale when the Bullet object was last placed.
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    std::size_t slot = 0;               // in the world's list of tracked transforms
    bool syncPending = false;           // found moved by the sync under way
    bool shapeDirty = true;
    bool inWorld = false;
    // The transforms from the collider's own up to its root when the step last looked for its body, and the
    // world's body changes then: while both hold, the look would find the same body.
    std::vector<const Transform*> bodySearchChain;
    std::uint64_t bodySearchChanges = 0;

    int layer() const { return collider->sceneObject()->layer(); }
};

struct BodyRecord {
    Rigidbody* body = nullptr;
    const Transform* transform = nullptr;  // the body's, kept to forget it once the body can no longer be read
    std::uint64_t order = 0;               // when it joined: the sync checks bodies in this order
    bool syncPending = false;              // to be checked by the sync under way
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderRecord*> children;  // the compound's children, in its order
    // Each child's pose in the body object's frame when the compound was built.
    std::vector<std::pair<Vector3, Quaternion>> childPoses;
    Vector3 centerOfMass{0, 0, 0};  // from the object's position, in its rotated frame
    // The object's pose the body last wrote or was given.
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    std::optional<Vector3> movePosition;
    std::optional<Quaternion> moveRotation;
    // Handed to Bullet at the next step.
    Vector3 force{0, 0, 0};
    Vector3 torque{0, 0, 0};
    Vector3 impulse{0, 0, 0};
    Vector3 angularImpulse{0, 0, 0};
    Vector3 velocityBeforeStep{0, 0, 0};
    bool dirty = true;

    bool dynamic() const { return !body->isKinematic(); }
    int layer() const { return body->sceneObject()->layer(); }
};

// What every query looks at first, kept close together: a collider's transform and the pose it had when the
// collider was last placed.
struct Tracked {
    const Transform* transform = nullptr;
    const Transform* parent = nullptr;  // when the attachment to a body was last decided
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    ColliderRecord* record = nullptr;
};

inline ObjectKind KindOf(const btCollisionObject* object) { return static_cast<ObjectKind>(object->getUserIndex()); }
inline ColliderRecord* ColliderOf(const btCollisionObject* object) {
    return KindOf(object) == ObjectKind::Collider ? static_cast<ColliderRecord*>(object->getUserPointer()) : nullptr;
}
inline BodyRecord* BodyOf(const btCollisionObject* object) {
    return KindOf(object) == ObjectKind::Body ? static_cast<BodyRecord*>(object->getUserPointer()) : nullptr;
}

bool LayersCollide(int a, int b);

// Whether some point of the segment from a to b lies in the box of half extents `half` about the origin.
inline bool SegmentMeetsBox(const btVector3& a, const btVector3& b, const btVector3& half) {
    const btVector3 d = b - a;
    btScalar enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-9)) {
            if (std::fabs(a[i]) > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

// Bodies meet static colliders, controllers and each other in the broadphase; everything else is found by queries.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// The contacts the step solves: a dynamic body against a non-trigger static collider, a controller or another
// body, when their layers collide.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
};

// A physics call of Behaviour: the method, and the bit of the types that override it.
template <class Argument>
struct PhysicsCallOf {
    void (Behaviour::*method)(Argument);
    PhysicsCall call;
};

// The calls of Behaviour that the physics makes are protected; member pointers named through a class derived from
// Behaviour reach them.
struct PhysicsCalls : Behaviour {
    static PhysicsCallOf<Collider*> TriggerEnter() { return {&PhysicsCalls::OnTriggerEnter, PhysicsCall::TriggerEnter}; }
    static PhysicsCallOf<Collider*> TriggerStay() { return {&PhysicsCalls::OnTriggerStay, PhysicsCall::TriggerStay}; }
    static PhysicsCallOf<Collider*> TriggerExit() { return {&PhysicsCalls::OnTriggerExit, PhysicsCall::TriggerExit}; }
    static PhysicsCallOf<const Collision&> CollisionEnter() {
        return {&PhysicsCalls::OnCollisionEnter, PhysicsCall::CollisionEnter};
    }
    static PhysicsCallOf<const Collision&> CollisionStay() {
        return {&PhysicsCalls::OnCollisionStay, PhysicsCall::CollisionStay};
    }
    static PhysicsCallOf<const Collision&> CollisionExit() {
        return {&PhysicsCalls::OnCollisionExit, PhysicsCall::CollisionExit};
    }
    static PhysicsCallOf<const ControllerColliderHit&> ControllerHit() {
        return {&PhysicsCalls::OnControllerColliderHit, PhysicsCall::ControllerColliderHit};
    }
};

// The component as a behaviour whose type overrides the call, or null: by its registered type's table, and by a
// cast only for a type that is not registered (which gets every call).
inline Behaviour* AsBehaviourTold(Component* component, PhysicsCall call) {
    static const TypeInfo& behaviour = Behaviour::Type();
    if (const TypeInfo* type = component->typeInfo())
        return (type->physicsCalls() & static_cast<unsigned>(call)) && type->IsA(behaviour)
                   ? static_cast<Behaviour*>(component)
                   : nullptr;
    return dynamic_cast<Behaviour*>(component);
}

// Whether some behaviour of the object would take the call.
inline bool AnyBehaviourTold(const SceneObject* object, PhysicsCall call) {
    const Component* own = object->transform();  // never a behaviour
    for (Component* c : object->components())
        if (c != own && AsBehaviourTold(c, call)) return true;
    return false;
}

// Calls every behaviour of the object whose type overrides the call, disabled ones too, each inside World::Call. An
// argument held by a Ref is looked up again before each call and stops the calls once it is gone: a receiver may
// destroy it at once. Nothing is called while the engine shuts down.
template <class Call, class Argument>
void CallBehaviours(SceneObject* object, const PhysicsCallOf<Call>& call, const Argument& argument) {
    World* world = World::current();
    if (!object || !world || world->isShuttingDown()) return;
    // The behaviours as they are now, held without an allocation for the usual few.
    constexpr std::size_t Held = 16;
    Ref<Behaviour> held[Held];
    std::vector<Ref<Behaviour>> more;
    std::size_t count = 0;
    const Component* own = object->transform();  // never a behaviour: no cast asked for it
    for (Component* c : object->components())
        if (auto* b = c == own ? nullptr : AsBehaviourTold(c, call.call)) {
            if (count < Held) held[count] = b;
            else more.emplace_back(b);
            ++count;
        }
    const auto method = call.method;
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = i < Held ? held[i].get() : more[i - Held].get();
        if (!b) continue;
        if constexpr (IsRef<Argument>::value) {
            auto* live = argument.get();
            if (!live) return;
            world->Call(b, [b, method, live] { (b->*method)(live); });
        } else {
            world->Call(b, [b, method, &argument] { (b->*method)(argument); });
        }
    }
}

// Pairs are kept by the instance ids of their colliders, the smaller first, so they are visited in creation order.
using PairKey = std::pair<int, int>;

struct TriggerPair {
    Ref<Collider> a, b;  // a has the smaller id
    bool announced = false;  // its enter call has been made
};

struct TriggerEvent {
    PairKey key;
    int kind;  // 0 exit, 1 enter, 2 stay
    TriggerPair pair;
};

struct ContactPair {
    Ref<Collider> a, b;
    bool announced = false;
    // Each side's view, a's first.
    Collision seen[2];
};

}  // namespace Detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration configuration;
    Detail::Dispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    Detail::PairFilter pairFilter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<Detail::ColliderRecord>> colliders;  // in the order they joined
    std::vector<Detail::Tracked> tracked;                            // one per collider, in the same order
    bool shapesDirty = false;                                        // some collider's shape waits to be rebuilt
    std::vector<std::unique_ptr<Detail::BodyRecord>> bodies;
    std::uint64_t bodiesJoined = 0;
    // Counts bodies joining and leaving the world and being destroyed: what a collider's body search depends on
    // besides its ancestors.
    std::uint64_t bodyChanges = 1;
    bool bodiesDirty = false;  // some body waits to be rebuilt: the next sync checks them all
    // What each watched transform carries: the colliders on its object and its object's body. A sync starts from
    // the watched transforms that changed and walks their watched children, so it reads only what moved.
    struct Followed {
        std::vector<Detail::ColliderRecord*> colliders;
        Detail::BodyRecord* body = nullptr;
    };
    std::unordered_map<const Transform*, Followed> followed;
    // The colliders that stopped the latest yes-or-no rays, the latest first.
    static constexpr std::size_t RecentRayBlockers = 6;
    std::vector<const Detail::ColliderRecord*> recentRayBlockers;
    std::uint64_t syncVisits = 0;  // tracked entries and bodies the syncs have looked at
    // Scratch of the sync, kept for their capacity.
    std::vector<Transform*> changedTransforms;
    std::vector<const Transform*> walk;
    std::vector<Detail::ColliderRecord*> pendingColliders;
    std::vector<Detail::BodyRecord*> pendingBodies;
    // The trigger pairs of the last step, by key.
    std::vector<std::pair<Detail::PairKey, Detail::TriggerPair>> triggerPairs;
    std::vector<std::pair<Detail::PairKey, Detail::TriggerPair>> foundTriggers;  // scratch of UpdateTriggers
    std::vector<const Detail::ColliderRecord*> triggerCandidates;                  // scratch of UpdateTriggers
    std::vector<Detail::TriggerEvent> triggerEvents;                                 // scratch of UpdateTriggers
    std::map<Detail::PairKey, Detail::ContactPair> contactPairs;
    Vector3 gravity{0, -9.81f, 0};
    bool autoSyncTransforms = true;

    // Membership and shapes (PhysicsWorld.cpp).
    Detail::BodyRecord* FindBody(const Collider* collider) const;
    // Whether FindBody would answer as when the record's search was remembered; and remembering it.
    bool BodySearchHolds(const Detail::ColliderRecord& record) const;
    void RememberBodySearch(Detail::ColliderRecord& record) const;
    void Attach(Detail::ColliderRecord& record);
    void RebuildShape(Detail::ColliderRecord& record);
    void PlaceCollider(Detail::ColliderRecord& record);
    void RebuildBody(Detail::BodyRecord& record);
    // Takes the body out of the Bullet world until it is rebuilt, so nothing meets its compound while a child shape
    // is replaced.
    void Unbuild(Detail::BodyRecord& body);
    void Track(Transform* transform, Detail::ColliderRecord* collider, Detail::BodyRecord* body);
    void Untrack(const Transform* transform, const Detail::ColliderRecord* collider, const Detail::BodyRecord* body);
    // Marks what the changed watched transforms carry, and what their watched descendants carry, for the sync.
    void CollectMoved();
    void PlaceBody(Detail::BodyRecord& record, const Vector3& position, const Quaternion& rotation, bool teleport);
    void Sync(bool fullStep);
    // Takes the transform's pose now as the collider's, placing or rebuilding its Bullet object as needed.
    void Follow(Detail::Tracked& entry, const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    // Pairs and their calls (PhysicsWorldEvents.cpp).
    void UpdateContacts();
    void UpdateTriggers();
    // Whether a trigger pair's colliders overlap or touch.
    bool TriggerOverlap(const Detail::ColliderRecord& trigger, const Detail::ColliderRecord& other);
    // Ends every pair of a collider that leaves, with its exit calls unless told otherwise.
    void EndPairsOf(const Collider* collider, bool withCalls);
};

}  // namespace Engine
