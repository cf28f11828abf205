// Decals placed at ray hits through the object tracker.
#include "rendering/DecalManager.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "framework/ObjectTracker.h"

Engine::SceneObject* DecalManager::CreateDecal(const Engine::SceneObject* decalTemplate,
                                               const Engine::RaycastHit& hit) {
    if (!decalTemplate || !hit.collider() || hit.isTrigger()) return nullptr;
    const Engine::Vector3 normal =
        Engine::SqrMagnitude(hit.normal) > 0 ? Engine::Normalize(hit.normal) : Engine::Vector3Up;
    return ObjectTracker::TrackedInstantiate(decalTemplate, hit.point,
                                             Engine::FromToRotation(Engine::Vector3Up, normal));
}
