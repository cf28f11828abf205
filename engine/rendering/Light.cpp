// The light's registration.
#include "engine/rendering/Light.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

// Builds the light's type description on the first call and hands out that same object on later
// ones. Both enums are registered with a name for each value, and the fields are bound by member
// pointer, so the strings here are the names the description knows them by.
const TypeInfo& Light::Type() {
    // Nothing derives these names from the enums: an enumerator added to LightType or LightShadows
    // in the header needs its own Value entry here too.
    static const auto info = TypeInfo::Define<Light, Behaviour>("Light")
                                 .Enum(EnumInfo::Define<LightType>("LightType")
                                           .Value("Spot", LightType::Spot)
                                           .Value("Directional", LightType::Directional)
                                           .Value("Point", LightType::Point)
                                           .Value("Area", LightType::Area))
                                 .Enum(EnumInfo::Define<LightShadows>("LightShadows")
                                           .Value("None", LightShadows::None)
                                           .Value("Hard", LightShadows::Hard)
                                           .Value("Soft", LightShadows::Soft))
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
