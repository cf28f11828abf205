// Ray: a half-line from an origin along a unit direction, as cameras cast them through the screen.
#pragma once

#include "engine/math/Math.h"

namespace Engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length; a zero direction is kept as forward

    Ray() = default;
    Ray(const Vector3& rayOrigin, const Vector3& rayDirection) : origin(rayOrigin) {
        const float length = Magnitude(rayDirection);
        direction = length > 0 ? rayDirection / length : Vector3(0, 0, 1);
    }

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
