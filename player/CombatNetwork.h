// CombatNetwork: what the weapons, projectiles and explosions ask of the networked session's object manager and
// game controller, installed by those when they exist.
#pragma once

#include <functional>

#include "engine/math/Math.h"

class Actor;

namespace Engine {
class SceneObject;
}

// Each hook is empty until its provider installs it; every engine starts with all of them empty.
struct CombatNetwork {
    // Makes the template on every peer (the object manager's network instantiation); returns this peer's copy.
    using Instantiate = std::function<Engine::SceneObject*(const Engine::SceneObject* templateObject,
                                                           const Engine::Vector3& position,
                                                           const Engine::Quaternion& rotation)>;
    // Removes an object made by Instantiate on every peer.
    using Destroy = std::function<void(Engine::SceneObject* object)>;
    // Tells the other peers to make the explosion template at the position for the owner (the game controller).
    using SendExplosion = std::function<void(const Engine::SceneObject* explosionTemplate,
                                             const Engine::Vector3& position, Actor* owner, float damage,
                                             int weaponIndex)>;

    static inline Instantiate networkInstantiate;
    static inline Destroy networkDestroy;
    static inline SendExplosion createNetworkedExplosion;

    static void Reset() {
        networkInstantiate = nullptr;
        networkDestroy = nullptr;
        createNetworkedExplosion = nullptr;
    }
};
