// The probe grid, its wall tests and its thinning.
#include "rendering/GenerateLightProbes.h"

#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/LightProbes.h"
#include "framework/LayerPresets.h"

// Fills a light probe group with points from a regular grid. Generate keeps a grid point when it
// is clear of world geometry, has some nearby, and RayHitsWall succeeds along all six axis
// directions. Optimise then thins the survivors before they replace the group's positions, and the
// group component is added if the object has none.
void GenerateLightProbes::Generate() {
    const auto world = static_cast<std::uint32_t>(LayerPresets::WorldMask());
    const float g = _gridSize;
    const Engine::Vector3 directions[] = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Engine::Vector3> points;
    for (int x = 0; x < _width; ++x)
        for (int y = 0; y < _height; ++y)
            for (int z = 0; z < _length; ++z) {
                // The middle of a grid cell: with a grid size of 2, index 3 lies at 7.
                const Engine::Vector3 p(x * g + g / 2, y * g + g / 2, z * g + g / 2);
                if (Engine::Physics::CheckSphere(p, _minSpacing * 0.01f, world)) continue;
                // Twice the spacing is the farthest a point may be from world geometry; points out
                // in open space are dropped before the costlier casts.
                if (!Engine::Physics::CheckSphere(p, _minSpacing * 2, world)) continue;
                bool enclosed = true;
                for (const Engine::Vector3& d : directions)
                    if (!RayHitsWall(p, d)) {
                        enclosed = false;
                        break;
                    }
                if (enclosed) points.push_back(p);
            }
    Optimise(points);
    Engine::LightProbeGroup* group = GetComponent<Engine::LightProbeGroup>();
    if (!group) group = sceneObject()->AddComponent<Engine::LightProbeGroup>();
    group->probePositions = std::move(points);
}

bool GenerateLightProbes::RayHitsWall(const Engine::Vector3& p, const Engine::Vector3& d) const {
    const auto world = static_cast<std::uint32_t>(LayerPresets::WorldMask());
    Engine::RaycastHit hit;
    // A miss means the space is open on this side, which rules the point out.
    if (!Engine::Physics::SphereCast(p, WallProbeRadius, d, hit, Engine::Infinity, world)) return false;
    // Coming back from the wall must meet nothing: the point is on the open side of it.
    return !Engine::Physics::SphereCast(hit.point, WallProbeRadius, -d, hit.distance, world);
}

void GenerateLightProbes::Optimise(std::vector<Engine::Vector3>& points) const {
    // Slightly over one grid step, so the six axis neighbours count while diagonal ones, at about
    // 1.41 steps, do not.
    const float reach = _gridSize * 1.1f;
    std::size_t i = 0;
    while (i < points.size()) {
        int neighbours = 0;
        for (const Engine::Vector3& other : points)
            if (other != points[i] && Engine::Distance(other, points[i]) < reach) ++neighbours;
        // Erasing moves the next point into this index, so the index advances only when a point is
        // kept. Later counts see the thinned list, which makes the result depend on the order of
        // the points.
        if (neighbours < 4)
            ++i;
        else
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

const Engine::TypeInfo& GenerateLightProbes::Type() {
    static const auto info = Engine::TypeInfo::Define<GenerateLightProbes, Engine::Behaviour>("GenerateLightProbes")
                                 .Field("_gridSize", &GenerateLightProbes::_gridSize)
                                 .Field("_minSpacing", &GenerateLightProbes::_minSpacing)
                                 .Field("_width", &GenerateLightProbes::_width)
                                 .Field("_length", &GenerateLightProbes::_length)
                                 .Field("_height", &GenerateLightProbes::_height);
    return info;
}
