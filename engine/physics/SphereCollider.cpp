// The sphere collider's properties and world bounds.
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Registers the sphere's two fields by name, reports each change through ShapeChanged, and works
// out its world size from the transform on each call, so no scaled value is stored.
const TypeInfo& SphereCollider::Type() {
    static const auto info = TypeInfo::Define<SphereCollider, Collider>("SphereCollider")
                                 .Field("center", &SphereCollider::_center)
                                 .Field("radius", &SphereCollider::_radius);
    return info;
}

void SphereCollider::center(const Vector3& value) {
    _center = value;
    ShapeChanged();
}

void SphereCollider::radius(float value) {
    _radius = value;
    ShapeChanged();
}

float SphereCollider::worldRadius() const {
    const Vector3 s = glm::abs(transform()->lossyScale());
    // Signs are dropped, so a mirrored object still has a positive size: radius 0.5 under scale
    // (1, -3, 2) gives 1.5.
    return std::fabs(_radius) * std::max(s.x, std::max(s.y, s.z));
}

Bounds SphereCollider::ShapeBounds() const {
    return Bounds(transform()->TransformPoint(_center), Vector3(2 * worldRadius()));
}

}  // namespace Engine
