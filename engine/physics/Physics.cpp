// The physics queries and settings, answered by the running engine's physics world.
#include "engine/physics/Physics.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

namespace {

// Forwards the static physics calls to the one current physics world, looked up afresh on each
// call, so no pointer kept here can outlive it. Calls that need the world check for it first and
// hand back a zero, false or empty result when there is none. Overloads differ mainly in whether
// they pass a place for the hit. The line and sphere checks build on the ray and overlap queries,
// while the layer matrix calls go to Layers and need no world.
PhysicsWorld* World() { return PhysicsWorld::current(); }

constexpr const char* NoEngine = "Physics needs a running engine";

}  // namespace

Vector3 Physics::gravity() {
    FAIL_IF_V(!World(), Vector3(0, 0, 0), NoEngine);
    return World()->gravity();
}

void Physics::gravity(const Vector3& value) {
    FAIL_IF(!World(), NoEngine);
    World()->gravity(value);
}

// Without a world this reads as false and, unlike gravity(), gives no message.
bool Physics::autoSyncTransforms() { return World() && World()->autoSyncTransforms(); }

void Physics::autoSyncTransforms(bool value) {
    FAIL_IF(!World(), NoEngine);
    World()->autoSyncTransforms(value);
}

void Physics::SyncTransforms() {
    FAIL_IF(!World(), NoEngine);
    World()->SyncTransforms();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask) {
    FAIL_IF_V(!World(), false, NoEngine);
    return World()->Raycast(origin, direction, maxDistance, layerMask, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                      std::uint32_t layerMask) {
    // Cleared before the check for a world, so a caller that reads hitInfo after a failed call
    // does not see the hit of an earlier one.
    hitInfo = RaycastHit{};
    FAIL_IF_V(!World(), false, NoEngine);
    return World()->Raycast(origin, direction, maxDistance, layerMask, &hitInfo);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            std::uint32_t layerMask) {
    FAIL_IF_V(!World(), {}, NoEngine);
    return World()->RaycastAll(origin, direction, maxDistance, layerMask);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, std::uint32_t layerMask) {
    RaycastHit ignored;
    return Linecast(start, end, ignored, layerMask);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo, std::uint32_t layerMask) {
    // The direction keeps its length and the distance sets the limit: from (1, 0, 0) to (4, 0, 0)
    // the direction is (3, 0, 0) and the distance 3. Equal points make both zero, which finds
    // nothing.
    return Raycast(start, end - start, hitInfo, Distance(start, end), layerMask);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                         float maxDistance, std::uint32_t layerMask) {
    hitInfo = RaycastHit{};
    FAIL_IF_V(!World(), false, NoEngine);
    return World()->SphereCast(origin, radius, direction, maxDistance, layerMask, &hitInfo);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                         std::uint32_t layerMask) {
    FAIL_IF_V(!World(), false, NoEngine);
    return World()->SphereCast(origin, radius, direction, maxDistance, layerMask, nullptr);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, std::uint32_t layerMask) {
    FAIL_IF_V(!World(), {}, NoEngine);
    return World()->SphereCastAll(origin, radius, direction, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, std::uint32_t layerMask) {
    FAIL_IF_V(!World(), {}, NoEngine);
    return World()->OverlapSphere(position, radius, layerMask);
}

bool Physics::CheckSphere(const Vector3& position, float radius, std::uint32_t layerMask) {
    // The whole list is gathered to answer yes or no, so this costs as much as OverlapSphere.
    return !OverlapSphere(position, radius, layerMask).empty();
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Layers::IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return Layers::GetIgnoreLayerCollision(layer1, layer2); }

}  // namespace Engine
