// The ambient term folded into the baked probes.
#include "rendering/ApplyAmbientToSH2.h"

#include "engine/core/TypeInfo.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/LightProbes.h"

// Adds the scene's ambient light to the shared baked probes in place, once per waking component.
// The sum accumulates: two such components waking on the same probes would add the ambient twice.
void ApplyAmbientToSH2::Awake() {
    auto& probes = Engine::LightProbes::bakedProbes();
    const Engine::Color ambient = Engine::RenderSettings::ambientLight();
    for (Engine::SphericalHarmonicsL2& probe : probes) probe.AddAmbientLight(ambient);
}

const Engine::TypeInfo& ApplyAmbientToSH2::Type() {
    static const auto info = Engine::TypeInfo::Define<ApplyAmbientToSH2, Engine::Behaviour>("ApplyAmbientToSH2");
    return info;
}
