// The mesh filter's own copy, and the static mark.
#include "engine/rendering/MeshFilter.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Gives a filter its own mesh on demand, and marks objects static by the presence of a component.
// The first mesh() call clones the shared mesh and points _sharedMesh at the clone, so
// sharedMesh() returns the clone from then on.
Mesh* MeshFilter::mesh() {
    Mesh* current = _sharedMesh.get();
    if (!current) return nullptr;
    // Once sharedMesh is set to another mesh the pointers differ, and the next call replaces and
    // destroys the earlier copy.
    if (_ownMesh && _ownMesh.get() == current) return current;
    _ownMesh = std::make_unique<Mesh>(*current);
    _ownMesh->name(current->name() + " Instance");
    _sharedMesh = _ownMesh.get();
    return _ownMesh.get();
}

const TypeInfo& MeshFilter::Type() {
    static const auto info =
        TypeInfo::Define<MeshFilter, Component>("MeshFilter").Field("_sharedMesh", &MeshFilter::_sharedMesh);
    return info;
}

bool StaticObject::IsStatic(const SceneObject* object) { return object && object->GetComponent<StaticObject>(); }

void StaticObject::MarkStatic(SceneObject* object) {
    if (object && !IsStatic(object)) object->AddComponent<StaticObject>();
}

const TypeInfo& StaticObject::Type() {
    static const auto info = TypeInfo::Define<StaticObject, Component>("StaticObject");
    return info;
}

}  // namespace Engine
