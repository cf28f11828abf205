// PhysicsWorld: the running engine's physics: the Bullet world behind the colliders and bodies, the fixed step that
// moves bodies and reports contacts and trigger pairs, and the queries. Engine-internal: game code goes through
// Physics, the colliders, Rigidbody and CharacterController.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class CharacterController;
class Collider;
class Rigidbody;
namespace Detail {
struct ColliderRecord;
}

class PhysicsWorld {
public:
    struct Impl;

    // The running engine's world; null when no engine runs.
    static PhysicsWorld* current();
    // EngineLoop::Initialize makes it; EngineLoop::Shutdown ends it once every object is gone.
    static void Create();
    static void Destroy();

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Impl& impl() { return *_impl; }

    Vector3 gravity() const;
    void gravity(const Vector3& value);
    bool autoSyncTransforms() const;
    void autoSyncTransforms(bool value);

    // Membership, from the components' OnEnable and OnDisable. Leaving ends the collider's trigger and contact
    // pairs, with their exit calls, while it can still be read.
    void Add(Collider* collider);
    // Without the calls when the collider is being freed and can no longer be read.
    void Remove(Collider* collider, bool withCalls = true);
    void ShapeChanged(Collider* collider);
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void BodyChanged(Rigidbody* body);
    // A body is being freed, in the world or not.
    void BodyDestroyed();

    // One fixed step: moves the bodies, writes their poses back, then makes the contact and trigger calls.
    void Step(float seconds);
    // Brings every collider and body in line with its transform.
    void SyncTransforms();
    void SyncIfAuto();
    // How many colliders' and bodies' entries the syncs have read so far: a sync reads only those whose transform
    // or an ancestor's changed since the last one (and, at a step, every collider's parent).
    std::uint64_t syncVisits() const;

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                 RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       std::uint32_t layerMask);
    // Whether the ray meets anything, as Raycast without a hit answers it, and the collider that stopped it: the
    // first one met, not always the nearest. For callers that keep their own list of likely blockers.
    bool RayBlocker(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                    Collider*& blocker);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    std::uint32_t layerMask, RaycastHit* hit);
    std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                          float maxDistance, std::uint32_t layerMask);
    std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, std::uint32_t layerMask);

    // What a character controller's sweep met: how far its centre went, and the surface.
    struct SweepHit {
        float distance = 0;
        Vector3 point{0, 0, 0};
        Vector3 normal{0, 0, 0};
        Collider* collider = nullptr;
    };
    // Sweeps the controller's capsule grown by its skin from the centre along the motion, against the non-trigger
    // colliders its layer collides with.
    bool SweepController(const CharacterController& controller, const Vector3& centre, const Vector3& motion,
                         SweepHit& hit);
    // The normal of the surface under a point the controller touched, found by a short ray down from just beside
    // the point, on the side away from the controller; false when no surface is found there.
    bool ControllerSurface(const CharacterController& controller, const Vector3& point, const Vector3& away,
                           Vector3& normal);
    // The deepest overlap of that grown capsule at the centre with each collider it overlaps: the way out
    // (unit) times the depth.
    std::vector<Vector3> ControllerPenetrations(const CharacterController& controller, const Vector3& centre);
    // Puts the controller's collider where its transform now is.
    void ControllerMoved(CharacterController& controller);

private:
    std::vector<RaycastHit> CastRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    std::uint32_t layerMask, bool nearestOnly);
    std::vector<RaycastHit> CastSphere(const Vector3& origin, float radius, const Vector3& direction,
                                       float maxDistance, std::uint32_t layerMask, bool nearestOnly);
    // Whether the ray or the sphere meets anything at all: the answer of the casts above, without the nearest hit.
    bool AnyRayHit(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                   const Detail::ColliderRecord** met = nullptr);
    bool AnySphereHit(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                      std::uint32_t layerMask);
    static RaycastHit MakeHit(Collider* collider, const Vector3& point, const Vector3& normal, float distance,
                              int triangle);

    std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
