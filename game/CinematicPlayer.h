// CinematicPlayer: a cinematic actor of the boss door's cinematic: a player model in the first or second player's
// default colours holding the weapon of the player it stands in for.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class Animation;
class Renderer;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class CinematicPlayer : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Animation> _playerAnim;
    std::vector<Engine::Ref<Engine::SceneObject>> _weapons;  // one model per weapon index of the inventory
    Engine::Ref<Engine::Renderer> _characterMesh;
    int _playerIndex = 0;  // 0 for the first player's actor, any other value for the second's

    Engine::Animation* anim() const;
    // Shows the weapon model of that index and hides the others; an index out of range changes nothing.
    void SetWeapon(int index);

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
