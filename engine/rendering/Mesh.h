// Mesh: triangle data without pixels: vertex positions in the mesh's own space, per-vertex normals and two channels
// of texture coordinates, and three vertex indices per triangle in one or more sub-meshes. A data asset, so a
// template's mesh filter names its mesh file.
#pragma once

#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/math/Math.h"
#include "engine/physics/Bounds.h"

namespace Engine {

class TypeInfo;

class Mesh : public DataAsset {
public:
    // Most vertices a mesh with 16-bit indices addresses; the level builders keep each mesh below it.
    static constexpr std::size_t MaxVertices16 = 65535;

    Mesh() = default;
    explicit Mesh(std::string meshName) { name(std::move(meshName)); }
    // A copy of every list and the name; a new object with its own handle.
    Mesh(const Mesh& source);
    Mesh& operator=(const Mesh&) = delete;

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // one per vertex, or empty
    std::vector<Vector2> uv;       // first texture-coordinate channel: one per vertex, or empty
    std::vector<Vector2> uv2;      // second channel (light maps): one per vertex, or empty
    // Three indices per triangle, every sub-mesh's; a front face winds so that Cross(b - a, c - a) points out of it.
    std::vector<int> triangles;
    // The box around the vertices in the mesh's own space, as last recalculated or set.
    Bounds bounds;

    // Sub-mesh i's triangles: the whole list while the mesh has a single sub-mesh.
    int subMeshCount() const { return _subMeshes.empty() ? 1 : static_cast<int>(_subMeshes.size()); }
    const std::vector<int>& GetTriangles(int subMesh) const;
    // Sets the sub-meshes at once; `triangles` becomes their concatenation.
    void SetSubMeshes(std::vector<std::vector<int>> subMeshes);
    void RecalculateBounds();
    // The box around the vertices, worked out now; empty without vertices.
    Bounds VertexBounds() const;

    static const TypeInfo& Type();

private:
    std::vector<std::vector<int>> _subMeshes;  // empty: one sub-mesh, `triangles`
};

}  // namespace Engine
