// DecalManager: places flat marks (blood, oil, bullet holes) where shots and splats meet the level, only where the
// mark lies flat on one surface, and keeps their number bounded.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"
#include "framework/SingletonBehaviour.h"

namespace Engine {
class SceneObject;
}

class DecalManager : public SingletonBehaviour<DecalManager> {
public:
    static constexpr float FlatnessToleranceDegrees = 0.1f;

    int _maxDecals = 10;             // most decals kept at once
    float _minDecalDistance = 1;     // older decals nearer than this to a new one go
    int _decalSurfaceMask = 0;            // layer mask decals may lie on; set in the scene
    float _decalHoverDistance = 0.01f;    // in front of the surface; the probing rays reach twice as far

    // A copy of the template lying flat on the surface behind the hit, a child of the manager's object; none when
    // there is no manager, the quality level is below 2, nothing is behind the hit or the footprint is not flat.
    static Engine::SceneObject* CreateDecal(const Engine::SceneObject* decalTemplate, const Engine::RaycastHit& hit);
    // One of the templates, picked from the manager's own random stream, placed as CreateDecal does.
    static Engine::SceneObject* CreateRandomDecal(const std::vector<Engine::Ref<Engine::SceneObject>>& templates,
                                                  const Engine::RaycastHit& hit);

    // Destroys every placed decal.
    void Reset();
    void OnRestartLevel() { Reset(); }

    // The placed decals, oldest first.
    const std::vector<Engine::Ref<Engine::SceneObject>>& decals() const { return _decalList; }
    // Seeds the manager's own stream (spin and picks); the game leaves it at its start.
    void SeedStream(std::uint32_t seed) { _stream.seed(seed); }

    static const Engine::TypeInfo& Type();

private:
    Engine::SceneObject* Place(const Engine::SceneObject* decalTemplate, const Engine::RaycastHit& hit);
    void EvictOne();

    // Empty from the start; a mark placed before the manager's first frame is kept like any other.
    std::vector<Engine::Ref<Engine::SceneObject>> _decalList;
    // Its own stream: a decal's spin must not shift the game's shared random sequence (spread, enemy choices).
    std::minstd_rand _stream{1};
};
