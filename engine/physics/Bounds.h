// Bounds: an axis-aligned box in world space, as colliders report their extent.
#pragma once

#include "engine/math/Math.h"

namespace Engine {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};  // half the size on each axis

    Bounds() = default;
    Bounds(const Vector3& boundsCenter, const Vector3& size) : center(boundsCenter), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }

    // Inside or on the surface.
    bool Contains(const Vector3& point) const {
        const Vector3 low = min(), high = max();
        return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y && point.z >= low.z &&
               point.z <= high.z;
    }
    bool Intersects(const Bounds& other) const {
        const Vector3 a = min(), b = max(), c = other.min(), d = other.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    // Grows the box to hold the point.
    void Encapsulate(const Vector3& point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }
    void SetMinMax(const Vector3& low, const Vector3& high) {
        extents = (high - low) * 0.5f;
        center = low + extents;
    }
};

}  // namespace Engine
