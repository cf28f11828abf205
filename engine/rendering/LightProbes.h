// Light probes as data: second-order spherical harmonics per baked probe, the scene's probe set with its look-up at a
// point, and the group component that holds a level's probe positions.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class Renderer;
class TypeInfo;

// Nine coefficients per colour channel (red, green, blue), in the real basis of bands 0 to 2.
struct SphericalHarmonicsL2 {
    static constexpr int CoefficientCount = 9;
    std::array<std::array<float, CoefficientCount>, 3> coefficients{};

    // Adds light of the colour arriving equally from every direction.
    void AddAmbientLight(const Color& color);
    // The light arriving from one direction (normalised here); alpha 1.
    Color Evaluate(const Vector3& direction) const;
    // The basis functions at a unit direction.
    static std::array<float, CoefficientCount> Basis(const Vector3& direction);
};

// The active scene's baked probes; empty when the scene has none.
class LightProbes {
public:
    static bool exists() { return !positions().empty(); }
    static std::vector<Vector3>& positions();
    static std::vector<SphericalHarmonicsL2>& bakedProbes();
    // The probe a renderer at the position takes: the nearest baked one. False (and nothing written) without probes.
    static bool GetInterpolatedProbe(const Vector3& position, const Renderer* renderer, SphericalHarmonicsL2& probe);
    static void Clear();
};

// A level's probe positions, in its object's space.
class LightProbeGroup : public Component {
public:
    std::vector<Vector3> probePositions;

    static const TypeInfo& Type();
};

}  // namespace Engine
