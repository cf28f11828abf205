// ActorSound: an actor's wake, injury and death sounds and its movement loop, whose pitch and volume follow how
// fast the actor's mover really goes.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Actor;
class EnemyMovement;
class MultiAudioSource;
class MultiSoundBank;
struct DamageInfo;
struct DeathInfo;

namespace Engine {
class AudioClip;
class TypeInfo;
}  // namespace Engine

class ActorSound : public Engine::Behaviour {
public:
    static constexpr float PitchVariation = 0.1f;  // each pitch end varies by up to this share per actor

    // Set on the actor's template.
    Engine::Ref<MultiSoundBank> _wakeSound;
    Engine::Ref<MultiSoundBank> _deathSound;
    Engine::Ref<MultiSoundBank> _injuredSound;
    Engine::Ref<Engine::AudioClip> _activeLoopSound;  // looped while awake
    Engine::Ref<Engine::AudioClip> _movingSoundLoop;  // looped while awake without an active loop; follows the speed
    float _maxMoveSpeed = 7;                          // units per second where pitch and volume reach their tops
    Engine::Vector2 _movingSoundPitch{0, 1};          // at rest (x) and at the top speed (y)
    Engine::Vector2 _movingSoundVolume{0, 1};
    Engine::Ref<Actor> _actor;
    Engine::Ref<EnemyMovement> _movement;

    // The mover's speed in units per second, from its measured velocity; 0 without a mover.
    float MoveSpeed() const;
    // The loop's pitch and volume at a speed, the share of the top speed clamped to 0..1.
    float PitchAt(float speed) const;
    float VolumeAt(float speed) const;

    void OnActorWake();
    void OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo);
    void OnDeath(DeathInfo info);

    static const Engine::TypeInfo& Type();

protected:
    // Finds the actor and its audio source (or removes itself without them), the mover, and varies the pitch.
    void Awake() override;
    void Update() override;
    // Switched off with the rest of an idle or deactivated enemy, the component pauses its loop, and switched on
    // again it resumes it: a sleeping enemy makes no moving sound.
    void OnEnable() override;
    void OnDisable() override;

private:
    MultiAudioSource* source() const;
    float SpeedShare(float speed) const;
    // Whether the source now plays one of this component's loops.
    bool PlaysOwnLoop(const MultiAudioSource& audio) const;

    bool _loopPaused = false;  // paused by OnDisable, to resume on OnEnable
};
