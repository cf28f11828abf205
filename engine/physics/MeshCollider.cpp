// The mesh collider's properties and world bounds.
#include "engine/physics/MeshCollider.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Exposes a mesh and its convex flag as a collision shape, and computes world bounds by
// transforming each vertex on every call.
const TypeInfo& MeshCollider::Type() {
    static const auto info = TypeInfo::Define<MeshCollider, Collider>("MeshCollider")
                                 .Field("sharedMesh", &MeshCollider::_sharedMesh)
                                 .Field("convex", &MeshCollider::_convex);
    return info;
}

// There is no equality test, so setting the same mesh again still reaches ShapeChanged.
void MeshCollider::sharedMesh(Mesh* value) {
    _sharedMesh = value;
    ShapeChanged();
}

void MeshCollider::convex(bool value) {
    _convex = value;
    ShapeChanged();
}

Bounds MeshCollider::ShapeBounds() const {
    const Transform* t = transform();
    const Mesh* mesh = _sharedMesh.get();
    // front() needs at least one vertex; without any, the bounds shrink to a point at the object's
    // position.
    if (!mesh || mesh->vertices.empty()) return Bounds(t->position(), Vector3(0, 0, 0));
    Bounds box(t->TransformPoint(mesh->vertices.front()), Vector3(0, 0, 0));
    for (const Vector3& v : mesh->vertices) box.Encapsulate(t->TransformPoint(v));
    return box;
}

}  // namespace Engine
