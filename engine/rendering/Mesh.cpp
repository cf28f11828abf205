// The mesh's sub-meshes, bounds and registration.
#include "engine/rendering/Mesh.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

// Keeps triangle indices as one flat list for the whole mesh, plus separate lists only when there
// are two or more sub-meshes. SetSubMeshes writes both forms and GetTriangles picks between them,
// so a direct edit of the public `triangles` does not reach existing sub-mesh lists. The stored
// bounds likewise follow the vertices only when RecalculateBounds is called.
Mesh::Mesh(const Mesh& source)
    : DataAsset(),
      vertices(source.vertices),
      normals(source.normals),
      uv(source.uv),
      uv2(source.uv2),
      triangles(source.triangles),
      bounds(source.bounds),
      _subMeshes(source._subMeshes) {
    name(source.name());
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    // Static, so the returned reference outlives the call.
    static const std::vector<int> none;
    if (_subMeshes.empty()) return subMesh == 0 ? triangles : none;
    if (subMesh < 0 || subMesh >= static_cast<int>(_subMeshes.size())) return none;
    return _subMeshes[static_cast<std::size_t>(subMesh)];
}

void Mesh::SetSubMeshes(std::vector<std::vector<int>> subMeshes) {
    triangles.clear();
    for (const auto& list : subMeshes) triangles.insert(triangles.end(), list.begin(), list.end());
    // Must follow the loop, since the move empties the argument. {0,1,2} and {2,1,3} give
    // triangles 0,1,2,2,1,3 and two lists; a single list is kept in `triangles` alone.
    _subMeshes = subMeshes.size() > 1 ? std::move(subMeshes) : std::vector<std::vector<int>>{};
}

void Mesh::RecalculateBounds() { bounds = VertexBounds(); }

Bounds Mesh::VertexBounds() const {
    if (vertices.empty()) return Bounds();
    // Starting from a vertex rather than zero keeps the origin out of the box.
    Vector3 low = vertices[0], high = vertices[0];
    for (const Vector3& v : vertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    Bounds box;
    box.SetMinMax(low, high);
    return box;
}

const TypeInfo& Mesh::Type() {
    static const auto info = TypeInfo::Define<Mesh, DataAsset>("Mesh")
                                 .Field("vertices", &Mesh::vertices)
                                 .Field("normals", &Mesh::normals)
                                 .Field("uv", &Mesh::uv)
                                 .Field("uv2", &Mesh::uv2)
                                 .Field("triangles", &Mesh::triangles);
    return info;
}

}  // namespace Engine
