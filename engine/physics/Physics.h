// Physics: the queries into the physics world and its settings.
//
// Every query takes a layer mask: a collider is seen when the bit of its object's layer is set (all layers by
// default). Queries see trigger colliders (RaycastHit::isTrigger tells them apart) and never see a collider that is
// disabled or on an inactive object. A cast does not report a collider that holds its origin (a sphere cast: one
// that its starting sphere overlaps); a mesh collider is seen from the front of its triangles only, so a ray from
// inside a closed mesh does not report it either. A maximum distance of Infinity has no limit; a zero direction or a
// distance of zero or less finds nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class Collider;

class Physics {
public:
    static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr int IgnoreRaycastLayer = 2;
    // Every layer but "Ignore Raycast", for callers that want to skip it.
    static constexpr std::uint32_t DefaultRaycastLayers = ~(1u << IgnoreRaycastLayer);

    // Metres per second squared; (0, -9.81, 0) when the engine starts.
    static Vector3 gravity();
    static void gravity(const Vector3& value);

    // When on (the default), every query and Move first brings the colliders in line with transforms moved since.
    // When off, that happens at each fixed step and at SyncTransforms.
    static bool autoSyncTransforms();
    static void autoSyncTransforms(bool value);
    static void SyncTransforms();

    // The nearest hit along the ray.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        std::uint32_t layerMask = AllLayers);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                        float maxDistance = Infinity, std::uint32_t layerMask = AllLayers);
    // Every collider along the ray, one hit each, nearest first (equal distances: in creation order).
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Infinity, std::uint32_t layerMask = AllLayers);
    // The ray from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, std::uint32_t layerMask = AllLayers);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo,
                         std::uint32_t layerMask = AllLayers);

    // A sphere swept along the ray; the distance is how far its centre travels to the first contact. A radius of
    // zero casts a ray.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                           float maxDistance = Infinity, std::uint32_t layerMask = AllLayers);
    // Only whether the sphere meets anything: cheaper, as no nearest hit is sought.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                           float maxDistance = Infinity, std::uint32_t layerMask = AllLayers);
    static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                 float maxDistance = Infinity, std::uint32_t layerMask = AllLayers);

    // The colliders that touch or overlap the sphere, in the order they were created.
    static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius,
                                                std::uint32_t layerMask = AllLayers);
    static bool CheckSphere(const Vector3& position, float radius, std::uint32_t layerMask = AllLayers);

    // The layer collision matrix (held by Layers): colliders of two ignoring layers pass through each other and
    // make no trigger pairs.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

}  // namespace Engine
