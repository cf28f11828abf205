// The players' lines of sight and distances over the World layer.
#include "player/PlayerUtils.h"

#include <algorithm>
#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "framework/LayerPresets.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

// Each living participant's player's eye position.
void ForEachLivingEye(const std::function<bool(const Engine::Vector3&)>& action) {
    // Without a manager the action is not called, so each caller's starting value becomes its
    // answer.
    PlayerManager* players = PlayerManager::instance();
    if (!players) return;
    for (Engine::SceneObject* object : players->GetPlayerObjects()) {
        const Player* player = object->GetComponent<Player>();
        if (!player) continue;
        const ActorHealth* health = player->actorHealth.get();
        // A player without a health component counts as living.
        if (health && health->isDead) continue;
        // The action returns true to end the walk early and false to go on to the next player.
        if (action(player->eyePosition())) return;
    }
}

}  // namespace

bool PlayerUtils::IsVisible(const Engine::Vector3& eyePosition, const Engine::Vector3& target) {
    const Engine::Vector3 toTarget = target - eyePosition;
    const float distance = Engine::Magnitude(toTarget);
    // A target at the eye itself counts as visible, and returning here avoids dividing by zero
    // below.
    if (distance <= 0) return true;
    // The ray ends at the target: for one 5 away, a wall at 7 does not count. The mask limits it
    // to world geometry, so other players do not block the view.
    return !Engine::Physics::Raycast(eyePosition, toTarget / distance, distance,
                                     static_cast<std::uint32_t>(LayerPresets::WorldMask()));
}

// The position used for a player is the eye, not the object's origin, so sight and cone tests aim
// at the head.
Engine::Vector3 PlayerUtils::GetPlayerPosition(const Player& target) { return target.eyePosition(); }

bool PlayerUtils::IsVisible(const Engine::Vector3& eyePosition, const Player& target) {
    return IsVisible(eyePosition, GetPlayerPosition(target));
}

bool PlayerUtils::IsVisible(const Engine::Vector3& eyePosition, const Engine::SceneObject& target) {
    return IsVisible(eyePosition, target.transform()->position());
}

bool PlayerUtils::InViewCone(const Engine::Vector3& eyePosition, const Engine::Vector3& lookVector, float coneAngle,
                             const Engine::Vector3& target) {
    // The angle is taken from the cone's axis, so 30 accepts 30 to each side, 60 across, with the
    // edge itself outside. Walls and distance are not considered.
    return Engine::Angle(target - eyePosition, lookVector) < coneAngle;
}

bool PlayerUtils::InViewCone(const Engine::Vector3& eyePosition, const Engine::Vector3& lookVector, float coneAngle,
                             const Player& target) {
    return InViewCone(eyePosition, lookVector, coneAngle, GetPlayerPosition(target));
}

bool PlayerUtils::IsVisibleToPlayers(const Engine::Vector3& point) {
    bool seen = false;
    // The assignment inside the return both keeps the answer and stops at the first player who
    // sees the point, which saves further raycasts.
    ForEachLivingEye([&](const Engine::Vector3& eye) { return seen = IsVisible(eye, point); });
    return seen;
}

bool PlayerUtils::IsNearToPlayers(const Engine::Vector3& point, float withinDistance) {
    bool near = false;
    // Straight distance from the eye, with walls ignored; exactly withinDistance is not near.
    ForEachLivingEye([&](const Engine::Vector3& eye) { return near = Engine::Magnitude(eye - point) < withinDistance; });
    return near;
}

float PlayerUtils::GetDistanceToClosestPlayer(const Engine::Vector3& point) {
    float closest = MaxDistance;
    ForEachLivingEye([&](const Engine::Vector3& eye) {
        closest = std::min(closest, Engine::Magnitude(eye - point));
        // False keeps the walk going, since the closest player may come last. With no living
        // player the result stays MaxDistance.
        return false;
    });
    return closest;
}
