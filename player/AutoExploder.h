// AutoExploder: a trigger volume that keeps setting off explosions at random points inside itself while a player
// stands in it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class AutoExploder : public Engine::Behaviour {
public:
    static constexpr float MinHeight = 0;  // world heights the explosions are kept between
    static constexpr float MaxHeight = 6;

    Engine::Ref<Engine::SceneObject> _explosionTemplate;
    float _gap = 0.25f;  // seconds of game time between explosions
    int playersInside() const { return _playersInside; }
    bool isExploding() const { return _exploding; }

    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

private:
    Engine::Enumerator ExplodeRoutine();
    void StopExploding();

    int _playersInside = 0;  // never below 0, so a restart with players inside leaves it working
    Engine::Coroutine _routine;
    bool _exploding = false;
};
