// The occlusion portal component.
#include "engine/rendering/OcclusionPortal.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

// Describes the portal to the type system, built once, with its open flag as the one field.
const TypeInfo& OcclusionPortal::Type() {
    static const auto info =
        TypeInfo::Define<OcclusionPortal, Component>("OcclusionPortal").Field("open", &OcclusionPortal::open);
    return info;
}

}  // namespace Engine
