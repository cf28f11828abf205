// Spherical harmonics evaluation, the scene's probe set and the probe group's registration.
#include "engine/rendering/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
// Evaluates light stored as nine harmonic weights per colour channel, and looks up the stored
// weights nearest to a point. Basis gives the nine function values for a direction, and Evaluate
// multiplies them with the coefficients and sums per channel. The probe set is two process-wide
// lists matched by index, which callers fill through the returned references.
constexpr float Band0 = 0.282095f;
}

std::array<float, SphericalHarmonicsL2::CoefficientCount> SphericalHarmonicsL2::Basis(const Vector3& d) {
    return {Band0,
            0.488603f * d.y,
            0.488603f * d.z,
            0.488603f * d.x,
            1.092548f * d.x * d.y,
            1.092548f * d.y * d.z,
            0.315392f * (3 * d.z * d.z - 1),
            1.092548f * d.x * d.z,
            0.546274f * (d.x * d.x - d.y * d.y)};
}

// Adds to what is already there, so repeated calls accumulate. A red of 0.5 adds 0.5 / 0.282095 =
// 1.7725, which Evaluate multiplies by Band0 back to 0.5; alpha is not used.
void SphericalHarmonicsL2::AddAmbientLight(const Color& color) {
    // The constant band alone, scaled so that it evaluates to the colour in every direction.
    for (int channel = 0; channel < 3; ++channel) coefficients[channel][0] += color[channel] / Band0;
}

Color SphericalHarmonicsL2::Evaluate(const Vector3& direction) const {
    // A zero vector cannot be normalised, so it is read as straight up.
    const Vector3 d = SqrMagnitude(direction) > 0 ? Normalize(direction) : Vector3(0, 1, 0);
    const auto basis = Basis(d);
    Color result(0, 0, 0, 1);
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < CoefficientCount; ++i) result[channel] += coefficients[channel][i] * basis[i];
    return result;
}

std::vector<Vector3>& LightProbes::positions() {
    static std::vector<Vector3> list;
    return list;
}

std::vector<SphericalHarmonicsL2>& LightProbes::bakedProbes() {
    static std::vector<SphericalHarmonicsL2> list;
    return list;
}

bool LightProbes::GetInterpolatedProbe(const Vector3& position, const Renderer*, SphericalHarmonicsL2& probe) {
    const auto& points = positions();
    const auto& probes = bakedProbes();
    // The lists are filled separately and can differ in length: with 5 positions and 3 probes only
    // the first 3 pairs are searched.
    const std::size_t count = std::min(points.size(), probes.size());
    if (count == 0) return false;
    std::size_t nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    // Squared distances order the same as distances, and on a tie the lower index stays.
    for (std::size_t i = 0; i < count; ++i)
        if (const float d = SqrMagnitude(points[i] - position); d < best) best = d, nearest = i;
    probe = probes[nearest];
    return true;
}

void LightProbes::Clear() {
    positions().clear();
    bakedProbes().clear();
}

const TypeInfo& LightProbeGroup::Type() {
    static const auto info = TypeInfo::Define<LightProbeGroup, Component>("LightProbeGroup")
                                 .Field("probePositions", &LightProbeGroup::probePositions);
    return info;
}

}  // namespace Engine
