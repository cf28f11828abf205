// PlayerUtils: the players' lines of sight and distances, for choosing spawn points.
#pragma once

#include "engine/math/Math.h"

class PlayerUtils {
public:
    static constexpr float MaxDistance = 1000;  // metres

    // No World geometry between the two points.
    static bool IsVisible(const Engine::Vector3& eyePosition, const Engine::Vector3& target);
    // Some living participant's player sees the point from its eyes.
    static bool IsVisibleToPlayers(const Engine::Vector3& point);
    // Some living participant's player's eyes are strictly closer than the distance.
    static bool IsNearToPlayers(const Engine::Vector3& point, float withinDistance);
    // To the nearest living player's eyes, at most MaxDistance.
    static float GetDistanceToClosestPlayer(const Engine::Vector3& point);
};
