// The mesh's registration.
#include "engine/rendering/Mesh.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& Mesh::Type() {
    static const auto info =
        TypeInfo::Define<Mesh>("Mesh").Field("vertices", &Mesh::vertices).Field("triangles", &Mesh::triangles);
    return info;
}

}  // namespace Engine
