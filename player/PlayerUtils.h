// PlayerUtils: the players' lines of sight, view cones and distances, for choosing spawn points and targets.
#pragma once

#include "engine/math/Math.h"

class Player;

namespace Engine {
class SceneObject;
}

class PlayerUtils {
public:
    static constexpr float MaxDistance = 1000;  // metres

    // Where a player looks from: its eye transform's position.
    static Engine::Vector3 GetPlayerPosition(const Player& target);

    // No World geometry between the two points.
    static bool IsVisible(const Engine::Vector3& eyePosition, const Engine::Vector3& target);
    // The same to a player's eye, or to a scene object's position.
    static bool IsVisible(const Engine::Vector3& eyePosition, const Player& target);
    static bool IsVisible(const Engine::Vector3& eyePosition, const Engine::SceneObject& target);
    // The angle between the look and the way to the target is below the cone's angle (degrees).
    static bool InViewCone(const Engine::Vector3& eyePosition, const Engine::Vector3& lookVector, float coneAngle,
                           const Engine::Vector3& target);
    static bool InViewCone(const Engine::Vector3& eyePosition, const Engine::Vector3& lookVector, float coneAngle,
                           const Player& target);
    // Some living participant's player sees the point from its eyes.
    static bool IsVisibleToPlayers(const Engine::Vector3& point);
    // Some living participant's player's eyes are strictly closer than the distance.
    static bool IsNearToPlayers(const Engine::Vector3& point, float withinDistance);
    // To the nearest living player's eyes, at most MaxDistance.
    static float GetDistanceToClosestPlayer(const Engine::Vector3& point);
};
