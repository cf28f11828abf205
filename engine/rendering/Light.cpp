// The light's registration.
#include "engine/rendering/Light.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& Light::Type() {
    static const auto info = TypeInfo::Define<Light, Behaviour>("Light")
                                 .Field("type", &Light::type)
                                 .Field("color", &Light::color)
                                 .Field("intensity", &Light::intensity)
                                 .Field("range", &Light::range)
                                 .Field("spotAngle", &Light::spotAngle)
                                 .Field("shadows", &Light::shadows)
                                 .Field("cullingMask", &Light::cullingMask);
    return info;
}

}  // namespace Engine
