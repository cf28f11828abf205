// EncounterTrigger: a trigger volume that holds a level's encounter back until a player first walks into it. The
// objects it names stay switched off until then, so the level's counts and sights leave them out, and a level
// restart switches them off again.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class Collider;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class EncounterTrigger : public Engine::Behaviour {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> _encounterObjects;  // switched on by the first player inside

    bool triggered() const { return _triggered; }
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    void SetEncounterActive(bool active);

    bool _triggered = false;
};
