// Mesh: triangle data without pixels: vertex positions in the mesh's own space and three vertex indices per triangle.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {

class TypeInfo;

class Mesh : public Object {
public:
    Mesh() = default;
    explicit Mesh(std::string meshName) { name(std::move(meshName)); }

    std::vector<Vector3> vertices;
    // Three indices per triangle; a front face winds so that Cross(b - a, c - a) points out of it.
    std::vector<int> triangles;

    static const TypeInfo& Type();
};

}  // namespace Engine
