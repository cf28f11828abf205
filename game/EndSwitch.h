// EndSwitch: the level's goal; touched or shot by a player it blows out and, half a second later, sets off the alarm.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "player/DamageReceiver.h"

class MultiAudioSource;
namespace Engine {
class AudioClip;
class MeshRenderer;
class ParticleSystem;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class EndSwitch : public DamageReceiver {
public:
    static constexpr float AlarmDelay = 0.5f;  // seconds of game time from the blow-out to the alarm
    static constexpr const char* IllumTexture = "_Illum";

    std::vector<Engine::Ref<Engine::SceneObject>> _objectsToDisable;
    std::vector<Engine::Ref<Engine::MeshRenderer>> _renderersToRemoveIllum;
    Engine::Ref<Engine::ParticleSystem> _explosionEffect;  // may be absent
    Engine::Ref<Engine::AudioClip> _powerDownSound;
    Engine::Ref<Engine::AudioClip> _powerLoopSound;  // played by the source as the scene sets it up, not by this code
    Engine::Ref<Engine::AudioClip> _explosionSound;
    Engine::Ref<MultiAudioSource> _audioSource;

    bool isPressed() const { return _pressed; }
    // Once until a level restart.
    void Press();
    // A hit from a player presses the switch; any other hit is ignored.
    void InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) override;
    // Its parts back and pressable again; the removed glow and the stopped loop stay as they are.
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    Engine::Enumerator PressRoutine();

    bool _pressed = false;
    Engine::Coroutine _pressRoutine;
};
