// The box collider's properties and world bounds.
#include "engine/physics/BoxCollider.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Holds a box as a local centre and full size, reports each change through ShapeChanged, and
// derives world bounds from the transformed corners.
const TypeInfo& BoxCollider::Type() {
    static const auto info = TypeInfo::Define<BoxCollider, Collider>("BoxCollider")
                                 .Field("center", &BoxCollider::_center)
                                 .Field("size", &BoxCollider::_size);
    return info;
}

void BoxCollider::center(const Vector3& value) {
    _center = value;
    ShapeChanged();
}

void BoxCollider::size(const Vector3& value) {
    _size = value;
    ShapeChanged();
}

Bounds BoxCollider::ShapeBounds() const {
    const Transform* t = transform();
    const Vector3 half = _size * 0.5f;
    // Corner 0 seeds the box, because a default one would pull in the world origin. Bits 0, 1 and
    // 2 of the index then choose the signs of x, y and z: 5 gives (+, -, +).
    Bounds box(t->TransformPoint(_center - half), Vector3(0, 0, 0));
    for (int corner = 1; corner < 8; ++corner) {
        Vector3 offset((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y, (corner & 4) ? half.z : -half.z);
        box.Encapsulate(t->TransformPoint(_center + offset));
    }
    return box;
}

}  // namespace Engine
