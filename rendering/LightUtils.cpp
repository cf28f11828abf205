// The light sample of one point and direction.
#include "rendering/LightUtils.h"

#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/LightProbes.h"

// Adds the ambient colour to the interpolated probe's light along the normal, or falls back to
// white.
Engine::Color LightUtils::SampleLight(const Engine::Renderer* renderer, const Engine::Vector3& position,
                                      const Engine::Vector3& normal) {
    Engine::SphericalHarmonicsL2 probe;
    // The lookup runs last and fills the probe; when it fails, white is returned too.
    if (!renderer || !Engine::LightProbes::exists() ||
        !Engine::LightProbes::GetInterpolatedProbe(position, renderer, probe))
        return {1, 1, 1, 1};
    return probe.Evaluate(normal) + Engine::RenderSettings::ambientLight();
}
