// MeshCollider: a collider made of a mesh's triangles, or of their convex hull.
#pragma once

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/Mesh.h"

namespace Engine {

class MeshCollider : public Collider {
public:
    // The mesh is read when the collider joins the physics world or the mesh is set again: edits to the mesh's
    // data in between are not seen.
    Mesh* sharedMesh() const { return _sharedMesh.get(); }
    void sharedMesh(Mesh* value);
    // A convex collider is the hull of the vertices; only a convex one can move with a non-kinematic body.
    bool convex() const { return _convex; }
    void convex(bool value);

    static const TypeInfo& Type();

protected:
    Bounds ShapeBounds() const override;

private:
    Ref<Mesh> _sharedMesh;
    bool _convex = false;
};

}  // namespace Engine
