// The physics world's contact and trigger pairs: found after each step, compared with the step before, and told to
// the behaviours of both sides as enter, stay and exit calls.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/PhysicsWorldImpl.h"

namespace Engine {

using Detail::BodyRecord;
using Detail::CallBehaviours;
using Detail::ColliderRecord;
using Detail::ContactPair;
using Detail::FromBullet;
using Detail::PairKey;
using Detail::PhysicsCalls;
using Detail::ProxyKind;
using Detail::TriggerPair;

namespace {

// Contacts this close count as touching: the solver keeps resting bodies about this far apart or closer.
constexpr float ContactOffset = 0.01f;  // metres

PairKey KeyOf(const Collider* a, const Collider* b) {
    const int x = a->GetInstanceID(), y = b->GetInstanceID();
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

// The objects a collider's calls go to: its own, and its body's when that is another. The calls to its own
// object may destroy the body's, which is held by a Ref.
template <class Method, class Argument>
void Tell(const Collider* collider, Method method, const Argument& argument, bool evenInactive) {
    SceneObject* own = collider->sceneObject();
    Ref<SceneObject> carrier;
    bool carried = false;
    if (const Rigidbody* body = collider->attachedRigidbody())
        if (body->sceneObject() != own) {
            carrier = body->sceneObject();
            carried = true;
        }
    if (evenInactive || own->activeInHierarchy()) CallBehaviours(own, method, argument);
    if (!carried) return;
    if (SceneObject* object = carrier.get())
        if (evenInactive || object->activeInHierarchy()) CallBehaviours(object, method, argument);
}

// A trigger pair needs a trigger, layers that collide, two colliders not carried by the same body, and something
// that moves on its own: a body or a character controller.
bool TriggerPairAllowed(const ColliderRecord& a, const ColliderRecord& b) {
    if (&a == &b || !(a.collider->isTrigger() || b.collider->isTrigger())) return false;
    if (a.body && a.body == b.body) return false;
    if (!Detail::LayersCollide(a.layer(), b.layer())) return false;
    return a.body || b.body || a.kind == ProxyKind::Controller || b.kind == ProxyKind::Controller;
}

// The colliders whose broadphase boxes meet a trigger's and that may pair with it.
struct TriggerCandidates : btBroadphaseAabbCallback {
    explicit TriggerCandidates(const ColliderRecord& trigger, std::vector<const ColliderRecord*>& out)
        : self(trigger), found(out) {}
    const ColliderRecord& self;
    std::vector<const ColliderRecord*>& found;

    bool process(const btBroadphaseProxy* proxy) override {
        const ColliderRecord* other = Detail::ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (other && other != &self && TriggerPairAllowed(self, *other)) found.push_back(other);
        return true;
    }
};

// Bullet's contact test of one pair: touching or overlapping when it reports a contact at a distance of 0 or less.
struct Touching : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= 0) touching = true;
        return 0;
    }
};

// Distances of the shapes' cores this close to the sum of their margins are left to the contact test, which
// decides touching exactly as it always has.
constexpr btScalar TouchingBand = 1e-4f;  // metres

// A sphere or a capsule against a box, the usual visitor in a trigger volume: overlapping when the sphere's centre
// or the capsule's axis comes within the sum of the margins of the box's core. The core grown by that much on every
// side holds all such points, and grown by that much over the square root of 3 holds only such points; what lies
// between (a visitor at an edge or a corner) is left to GJK. Empty when the pair is of other shapes or in between.
std::optional<bool> RoundShapeInBox(const btCollisionObject& first, const btCollisionObject& second) {
    const btCollisionObject* boxObject = &first;
    const btCollisionObject* roundObject = &second;
    if (first.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) std::swap(boxObject, roundObject);
    if (boxObject->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return std::nullopt;
    const btCollisionShape* round = roundObject->getCollisionShape();
    const int type = round->getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) return std::nullopt;
    const auto* box = static_cast<const btBoxShape*>(boxObject->getCollisionShape());
    const btTransform& boxFrame = boxObject->getWorldTransform();
    const btTransform& roundFrame = roundObject->getWorldTransform();
    btVector3 a = roundFrame.getOrigin(), b = a;
    if (type == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* capsule = static_cast<const btCapsuleShape*>(round);
        const btVector3 axis = roundFrame.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
        a -= axis;
        b += axis;
    }
    a = boxFrame.invXform(a);
    b = boxFrame.invXform(b);
    const btVector3 core = box->getHalfExtentsWithoutMargin();
    const btScalar margins = box->getMarginNonVirtual() + static_cast<const btConvexShape*>(round)->getMarginNonVirtual();
    if (!Detail::SegmentMeetsBox(a, b, core + btVector3(1, 1, 1) * (margins + TouchingBand))) return false;
    const btScalar inner = std::max(btScalar(0), margins - TouchingBand) / std::sqrt(btScalar(3));
    if (Detail::SegmentMeetsBox(a, b, core + btVector3(1, 1, 1) * inner)) return true;
    return std::nullopt;
}

// The collider a contact point touched on a Bullet object: the object's own, or the compound child of a body.
const ColliderRecord* ContactCollider(const btCollisionObject* object, int childIndex) {
    if (const ColliderRecord* record = Detail::ColliderOf(object)) return record;
    if (const BodyRecord* body = Detail::BodyOf(object))
        if (childIndex >= 0 && childIndex < static_cast<int>(body->children.size()))
            return body->children[static_cast<std::size_t>(childIndex)];
    return nullptr;
}

Vector3 VelocityBefore(const ColliderRecord& record) { return record.body ? record.body->velocityBeforeStep : Vector3(0); }

}  // namespace

void PhysicsWorld::Impl::UpdateContacts() {
    std::map<PairKey, ContactPair> found;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > ContactOffset) continue;
            const ColliderRecord* first = ContactCollider(manifold->getBody0(), point.m_index0);
            const ColliderRecord* second = ContactCollider(manifold->getBody1(), point.m_index1);
            if (!first || !second || first == second) continue;
            const PairKey key = KeyOf(first->collider, second->collider);
            const bool swapped = first->collider->GetInstanceID() != key.first;
            const ColliderRecord& a = swapped ? *second : *first;
            const ColliderRecord& b = swapped ? *first : *second;
            auto [it, made] = found.try_emplace(key);
            ContactPair& pair = it->second;
            if (made) {
                pair.a = a.collider;
                pair.b = b.collider;
                pair.seen[0]._collider = b.collider;
                pair.seen[1]._collider = a.collider;
                pair.seen[0].relativeVelocity = VelocityBefore(b) - VelocityBefore(a);
                pair.seen[1].relativeVelocity = -pair.seen[0].relativeVelocity;
            }
            // Bullet's normal points from its second object toward its first.
            const Vector3 towardFirst = Normalize(FromBullet(point.m_normalWorldOnB));
            const Vector3 towardA = swapped ? -towardFirst : towardFirst;
            const Vector3 where = (FromBullet(point.getPositionWorldOnA()) + FromBullet(point.getPositionWorldOnB())) * 0.5f;
            const Vector3 push = towardA * point.getAppliedImpulse();
            for (int side = 0; side < 2; ++side) {
                ContactPoint contact;
                contact.point = where;
                contact.normal = side == 0 ? towardA : -towardA;
                contact.separation = point.getDistance();
                contact._thisCollider = side == 0 ? a.collider : b.collider;
                contact._otherCollider = side == 0 ? b.collider : a.collider;
                pair.seen[side].contacts.push_back(contact);
                pair.seen[side].impulse += side == 0 ? push : -push;
            }
        }
    }

    struct Event {
        PairKey key;
        int kind;  // 0 exit, 1 enter, 2 stay
        ContactPair pair;
    };
    std::vector<Event> events;
    for (auto& [key, old] : contactPairs)
        if (!found.count(key) && old.announced) {
            ContactPair gone = old;
            for (Collision& c : gone.seen) {
                c.contacts.clear();
                c.impulse = Vector3(0, 0, 0);
            }
            events.push_back({key, 0, gone});
        }
    for (auto& [key, pair] : found) {
        auto old = contactPairs.find(key);
        pair.announced = old != contactPairs.end() && old->second.announced;
        events.push_back({key, pair.announced ? 2 : 1, pair});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.kind < y.kind; });
    contactPairs = std::move(found);

    for (const Event& e : events) {
        Collider* a = e.pair.a.get();
        Collider* b = e.pair.b.get();
        if (!a || !b) continue;
        auto method = e.kind == 0 ? PhysicsCalls::CollisionExit()
                                  : (e.kind == 1 ? PhysicsCalls::CollisionEnter() : PhysicsCalls::CollisionStay());
        if (e.kind != 0) {
            // A collider that left during an earlier call took the pair with it.
            auto current = contactPairs.find(e.key);
            if (current == contactPairs.end()) continue;
            if (e.kind == 1) current->second.announced = true;
        }
        Tell(a, method, e.pair.seen[0], e.kind == 0);
        if ((b = e.pair.b.get()) != nullptr) Tell(b, method, e.pair.seen[1], e.kind == 0);
    }
}

// A trigger needs to know only whether the pair overlaps, not how deep or where: for two convex shapes GJK's
// distance between their cores (the shapes without their margins) against the sum of the margins answers that,
// without the penetration contact (EPA) the contact test would work out.
bool PhysicsWorld::Impl::TriggerOverlap(const ColliderRecord& trigger, const ColliderRecord& other) {
    const btCollisionShape* a = trigger.object.getCollisionShape();
    const btCollisionShape* b = other.object.getCollisionShape();
    if (const std::optional<bool> inBox = RoundShapeInBox(trigger.object, other.object)) return *inBox;
    if (a->isConvex() && b->isConvex()) {
        const auto* convexA = static_cast<const btConvexShape*>(a);
        const auto* convexB = static_cast<const btConvexShape*>(b);
        const btTransform& frameA = trigger.object.getWorldTransform();
        const btTransform& frameB = other.object.getWorldTransform();
        btVector3 guess = frameA.getOrigin() - frameB.getOrigin();
        if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
        btGjkEpaSolver2::sResults result;
        if (btGjkEpaSolver2::Distance(convexA, frameA, convexB, frameB, guess, result)) {
            const btScalar margins = convexA->getMarginNonVirtual() + convexB->getMarginNonVirtual();
            if (std::fabs(result.distance - margins) > TouchingBand) return result.distance < margins;
        } else if (result.status == btGjkEpaSolver2::sResults::Penetrating) {
            return true;
        }
    }
    Touching test;
    world.contactPairTest(const_cast<btCollisionObject*>(&trigger.object), const_cast<btCollisionObject*>(&other.object),
                          test);
    return test.touching;
}

void PhysicsWorld::Impl::UpdateTriggers() {
    std::vector<std::pair<PairKey, TriggerPair>>& found = foundTriggers;
    found.clear();
    std::vector<const ColliderRecord*>& candidates = triggerCandidates;
    for (auto& owned : colliders) {
        ColliderRecord& record = *owned;
        if (!record.collider->isTrigger() || !record.inWorld) continue;
        candidates.clear();
        TriggerCandidates search(record, candidates);
        btVector3 low, high;
        record.object.getCollisionShape()->getAabb(record.object.getWorldTransform(), low, high);
        broadphase.aabbTest(low, high, search);
        for (const ColliderRecord* other : candidates) {
            if (!TriggerOverlap(record, *other)) continue;
            const PairKey key = KeyOf(record.collider, other->collider);
            const bool first = record.collider->GetInstanceID() == key.first;
            found.emplace_back(key, TriggerPair{first ? record.collider : other->collider,
                                                first ? other->collider : record.collider});
        }
    }
    // By key; a pair of two triggers is found from both sides and kept once. Entries of one key are alike, so the
    // sort need not keep their order (and needs no buffer of its own).
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    found.erase(std::unique(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                found.end());
    const auto findPair = [this](const PairKey& key) {
        auto it = std::lower_bound(triggerPairs.begin(), triggerPairs.end(), key,
                                   [](const auto& entry, const PairKey& k) { return entry.first < k; });
        return it != triggerPairs.end() && it->first == key ? it : triggerPairs.end();
    };
    const auto isFound = [&found](const PairKey& key) {
        auto it = std::lower_bound(found.begin(), found.end(), key,
                                   [](const auto& entry, const PairKey& k) { return entry.first < k; });
        return it != found.end() && it->first == key;
    };

    using Event = Detail::TriggerEvent;
    // The list kept from the step before, for its room.
    std::vector<Event> events;
    events.swap(triggerEvents);
    events.clear();
    // Exits, then enters, then stays, each in key order.
    for (auto& [key, old] : triggerPairs)
        if (old.announced && !isFound(key)) events.push_back({key, 0, old});
    for (auto& [key, pair] : found) {
        auto old = findPair(key);
        pair.announced = old != triggerPairs.end() && old->second.announced;
    }
    for (const int kind : {1, 2})
        for (auto& [key, pair] : found)
            if ((pair.announced ? 2 : 1) == kind) events.push_back({key, kind, pair});
    triggerPairs.swap(found);

    for (const Event& e : events) {
        Collider* a = e.pair.a.get();
        Collider* b = e.pair.b.get();
        if (!a || !b) continue;
        auto method = e.kind == 0 ? PhysicsCalls::TriggerExit()
                                  : (e.kind == 1 ? PhysicsCalls::TriggerEnter() : PhysicsCalls::TriggerStay());
        if (e.kind != 0) {
            auto current = findPair(e.key);
            if (current == triggerPairs.end()) continue;
            if (e.kind == 1) current->second.announced = true;
        }
        Tell(a, method, e.pair.b, e.kind == 0);
        a = e.pair.a.get();
        b = e.pair.b.get();
        if (a && b) Tell(b, method, e.pair.a, e.kind == 0);
    }
    events.clear();
    if (triggerEvents.capacity() < events.capacity()) triggerEvents.swap(events);
}

void PhysicsWorld::Impl::EndPairsOf(const Collider* collider, bool withCalls) {
    const int id = collider->GetInstanceID();
    std::vector<TriggerPair> triggers;
    std::erase_if(triggerPairs, [&](const auto& entry) {
        if (entry.first.first != id && entry.first.second != id) return false;
        if (entry.second.announced && withCalls) triggers.push_back(entry.second);
        return true;
    });
    std::vector<ContactPair> contacts;
    for (auto it = contactPairs.begin(); it != contactPairs.end();) {
        if (it->first.first == id || it->first.second == id) {
            if (it->second.announced && withCalls) contacts.push_back(it->second);
            it = contactPairs.erase(it);
        } else {
            ++it;
        }
    }
    for (ContactPair& pair : contacts) {
        for (Collision& c : pair.seen) {
            c.contacts.clear();
            c.impulse = Vector3(0, 0, 0);
        }
        if (Collider* a = pair.a.get()) Tell(a, PhysicsCalls::CollisionExit(), pair.seen[0], true);
        if (Collider* b = pair.b.get()) Tell(b, PhysicsCalls::CollisionExit(), pair.seen[1], true);
    }
    for (const TriggerPair& pair : triggers) {
        Collider* a = pair.a.get();
        Collider* b = pair.b.get();
        if (a && b) Tell(a, PhysicsCalls::TriggerExit(), pair.b, true);
        a = pair.a.get();
        b = pair.b.get();
        if (a && b) Tell(b, PhysicsCalls::TriggerExit(), pair.a, true);
    }
}

}  // namespace Engine
