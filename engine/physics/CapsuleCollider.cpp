// The capsule collider's properties and world bounds.
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Keeps the capsule in local units and scales it on demand: worldRadius feeds worldHeight, and
// both feed ShapeBounds, which treats the capsule as a segment grown by its radius. The setters
// store the value before calling ShapeChanged.
const TypeInfo& CapsuleCollider::Type() {
    static const auto info = TypeInfo::Define<CapsuleCollider, Collider>("CapsuleCollider")
                                 .Field("center", &CapsuleCollider::_center)
                                 .Field("radius", &CapsuleCollider::_radius)
                                 .Field("height", &CapsuleCollider::_height)
                                 .Field("direction", &CapsuleCollider::_direction);
    return info;
}

void CapsuleCollider::center(const Vector3& value) {
    _center = value;
    ShapeChanged();
}

void CapsuleCollider::radius(float value) {
    _radius = value;
    ShapeChanged();
}

void CapsuleCollider::height(float value) {
    _height = value;
    ShapeChanged();
}

void CapsuleCollider::direction(int value) {
    // _direction indexes the scale and axis vectors directly, so nothing outside 0 to 2 may be
    // stored.
    FAIL_IF(value < 0 || value > 2, "CapsuleCollider.direction takes 0 (X), 1 (Y) or 2 (Z)");
    _direction = value;
    ShapeChanged();
}

float CapsuleCollider::worldRadius() const {
    const Vector3 s = glm::abs(transform()->lossyScale());
    // The modulo picks the two axes across the capsule: direction 1 reads z and x, so radius 0.5
    // under scale (2, 5, 3) gives 1.5.
    return std::fabs(_radius) * std::max(s[(_direction + 1) % 3], s[(_direction + 2) % 3]);
}

float CapsuleCollider::worldHeight() const {
    const float along = std::fabs(_height * transform()->lossyScale()[_direction]);
    // At least both caps, which keeps the half segment in ShapeBounds from going negative; at that
    // minimum the capsule is a sphere.
    return std::max(along, 2 * worldRadius());
}

Bounds CapsuleCollider::ShapeBounds() const {
    const Transform* t = transform();
    Vector3 axis(0, 0, 0);
    axis[_direction] = 1;
    const float r = worldRadius();
    const Vector3 reach = t->rotation() * axis * (worldHeight() * 0.5f - r);
    const Vector3 middle = t->TransformPoint(_center);
    Bounds box;
    // A rotated reach can have negative components, hence the min and max of both ends.
    box.SetMinMax(glm::min(middle - reach, middle + reach) - Vector3(r), glm::max(middle - reach, middle + reach) + Vector3(r));
    return box;
}

}  // namespace Engine
