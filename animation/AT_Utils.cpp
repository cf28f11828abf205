// Points against line segments, for the graph editing tool.
#include "animation/AT_Utils.h"

// Projects a point onto a segment by clamping the projection to the segment's ends; the distance
// method measures to that projected point.
void AT_Utils::ClosestPointOnLine(Engine::Vector2 point, Engine::Vector2 lineP1, Engine::Vector2 lineP2,
                                  Engine::Vector2& closestPoint) {
    const Engine::Vector2 d = lineP2 - lineP1;
    const float lengthSquared = glm::dot(d, d);
    if (lengthSquared < 1e-10f) {
        closestPoint = lineP1;
        return;
    }
    // t is the fraction along the segment: from (0,0) to (10,0), point (13,4) gives 130 / 100 =
    // 1.3, clamped to 1, so the distance is 5.
    const float t = Engine::Clamp01(glm::dot(point - lineP1, d) / lengthSquared);
    closestPoint = lineP1 + d * t;
}

float AT_Utils::DistanceOfPointToLine(Engine::Vector2 point, Engine::Vector2 lineP1, Engine::Vector2 lineP2) {
    Engine::Vector2 closest;
    ClosestPointOnLine(point, lineP1, lineP2, closest);
    return glm::length(closest - point);
}
