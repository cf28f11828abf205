// MeshFilter: which mesh an object's mesh renderer draws; and StaticObject, the mark of level geometry that never
// moves, which the level's mesh joiner may merge.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/rendering/Mesh.h"

namespace Engine {

class SceneObject;
class TypeInfo;

class MeshFilter : public Component {
public:
    Mesh* sharedMesh() const { return _sharedMesh.get(); }
    void sharedMesh(Mesh* value) { _sharedMesh = value; }
    // This filter's own copy of its mesh, made on first use and put in its place, so changes touch this object only;
    // null without a mesh.
    Mesh* mesh();

    static const TypeInfo& Type();

private:
    Ref<Mesh> _sharedMesh;
    std::unique_ptr<Mesh> _ownMesh;
};

// Present on an object marked static: level geometry that stays where the level put it.
class StaticObject : public Component {
public:
    static bool IsStatic(const SceneObject* object);
    // Marks the object (once).
    static void MarkStatic(SceneObject* object);

    static const TypeInfo& Type();
};

}  // namespace Engine
