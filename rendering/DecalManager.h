// DecalManager: places decals (blood, scorch and spark marks) where a ray met the level.
#pragma once

#include "engine/physics/RaycastHit.h"

namespace Engine {
class SceneObject;
}

class DecalManager {
public:
    // A copy of the template at the hit's point, lying on the hit surface (its up along the normal) and made
    // through the object tracker, so a level restart takes it away. None for a missing template, an empty hit or
    // a trigger volume.
    static Engine::SceneObject* CreateDecal(const Engine::SceneObject* decalTemplate, const Engine::RaycastHit& hit);
};
