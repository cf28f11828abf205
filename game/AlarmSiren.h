// AlarmSiren: a siren that the level's alarm pops out and sets sounding; a level restart retracts and silences it.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class MultiAudioSource;
namespace Engine {
class Animation;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class AlarmSiren : public Engine::Behaviour {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> _effectObjects;  // on only while the siren runs
    Engine::Ref<Engine::Animation> _popoutAnimation;
    bool isActivated = false;

    bool isActive() const { return isActivated; }
    void Activate();
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;

private:
    void SwitchEffects(bool on);

    Engine::Ref<Engine::Animation> _animation;
    Engine::Ref<MultiAudioSource> _audioSource;
};
