// The sounds of an actor: the bank one-shots of waking, injury and death and the speed-driven movement loop.
#include "player/ActorSound.h"

#include <algorithm>
#include <cmath>

#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "enemies/EnemyMovement.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/DeathInfo.h"

// Drives one audio source, found on the actor's object, both as a looping voice and as the outlet
// for one-shots. Awake resolves the actor and its mover, OnActorWake puts a loop on the source,
// and Update then retunes pitch and volume from the mover's speed. Disabling pauses that loop and
// notes it in _loopPaused, so enabling resumes only what was paused here. The death sound goes
// through the audio manager and only reads the source.
const Engine::TypeInfo& ActorSound::Type() {
    using S = ActorSound;
    static const auto info = Engine::TypeInfo::Define<S, Engine::Behaviour>("ActorSound")
                                 .Field("_wakeSound", &S::_wakeSound)
                                 .Field("_deathSound", &S::_deathSound)
                                 .Field("_injuredSound", &S::_injuredSound)
                                 .Field("_activeLoopSound", &S::_activeLoopSound)
                                 .Field("_movingSoundLoop", &S::_movingSoundLoop)
                                 .Field("_maxMoveSpeed", &S::_maxMoveSpeed)
                                 .Field("_movingSoundPitch", &S::_movingSoundPitch)
                                 .Field("_movingSoundVolume", &S::_movingSoundVolume)
                                 .Field("_actor", &S::_actor)
                                 .Field("_movement", &S::_movement)
                                 .Message("OnActorWake", &S::OnActorWake)
                                 .Message("OnDamageInflicted", &S::OnDamageInflicted)
                                 .Message("OnDeath", &S::OnDeath);
    return info;
}

// Looked up afresh through _actor on each call; null once the actor or its source is missing, so
// callers must test it.
MultiAudioSource* ActorSound::source() const {
    const Actor* actor = _actor.get();
    return actor ? actor->sceneObject()->GetComponent<MultiAudioSource>() : nullptr;
}

void ActorSound::Awake() {
    _actor = GetComponent<Actor>();
    if (!source()) {
        Destroy(this);
        return;
    }
    _movement = GetComponent<EnemyMovement>();
    // Each end draws its own factor between 0.9 and 1.1, so a top pitch of 1 lands in that range
    // while a rest pitch of 0 stays 0. The fields are changed in place; a second run would
    // compound the variation.
    _movingSoundPitch.x *= 1 + PitchVariation * Engine::Random::Range(-1.0f, 1.0f);
    _movingSoundPitch.y *= 1 + PitchVariation * Engine::Random::Range(-1.0f, 1.0f);
}

// The mover's own velocity, measured each physics step from where it really went, in units per second. (Its
// displacement since the position it last recorded would grow without bound for a mover that records none.)
float ActorSound::MoveSpeed() const {
    const EnemyMovement* movement = _movement.get();
    return movement ? Engine::Magnitude(movement->velocity) : 0.0f;
}

float ActorSound::SpeedShare(float speed) const {
    // The negated test also catches a NaN top speed, and no division by zero is reached. An
    // infinite speed gives 1; a NaN speed gives 0, because NaN > 0 is false.
    if (!(_maxMoveSpeed > 0) || !std::isfinite(speed)) return speed > 0 ? 1.0f : 0.0f;
    // With a top speed of 7, 3.5 gives 0.5 and 14 is held at 1.
    return std::clamp(speed / _maxMoveSpeed, 0.0f, 1.0f);
}

float ActorSound::PitchAt(float speed) const {
    return Engine::Lerp(_movingSoundPitch.x, _movingSoundPitch.y, SpeedShare(speed));
}

float ActorSound::VolumeAt(float speed) const {
    return Engine::Lerp(_movingSoundVolume.x, _movingSoundVolume.y, SpeedShare(speed));
}

void ActorSound::Update() {
    if (!_movement || !_movingSoundLoop) return;
    MultiAudioSource* audio = source();
    if (!audio) return;
    const float speed = MoveSpeed();
    audio->pitch(PitchAt(speed));
    audio->volume(VolumeAt(speed));
}

bool ActorSound::PlaysOwnLoop(const MultiAudioSource& audio) const {
    const Engine::AudioClip* clip = audio.clip();
    // The clip is tested for null first, since an unset loop reference also yields null and would
    // match a source without a clip.
    return clip && audio.isPlaying() && (clip == _activeLoopSound.get() || clip == _movingSoundLoop.get());
}

void ActorSound::OnEnable() {
    // Without a pause on record nothing plays, so the first enable does not start a loop ahead of
    // OnActorWake.
    if (!_loopPaused) return;
    _loopPaused = false;
    if (MultiAudioSource* audio = source()) audio->Play();
}

void ActorSound::OnDisable() {
    MultiAudioSource* audio = source();
    if (!audio || !PlaysOwnLoop(*audio)) return;
    audio->Pause();
    _loopPaused = true;
}

void ActorSound::OnActorWake() {
    MultiAudioSource* audio = source();
    if (!audio) return;
    Engine::AudioClip* loop = _activeLoopSound ? _activeLoopSound.get() : _movingSoundLoop.get();
    if (loop) {
        // A fresh start replaces any pending resume.
        _loopPaused = false;
        audio->clip(loop);
        audio->loop(true);
        audio->Play();
    }
    if (const MultiSoundBank* bank = _wakeSound.get()) audio->PlayOneShot(*bank);
}

void ActorSound::OnDamageInflicted(std::shared_ptr<DamageInfo>) {
    const Actor* actor = _actor.get();
    const ActorHealth* health = actor ? actor->health() : nullptr;
    // A killing blow that has already set isDead leaves the field to the death sound; an actor
    // without health counts as alive.
    if (health && health->isDead) return;
    const MultiSoundBank* bank = _injuredSound.get();
    MultiAudioSource* audio = source();
    if (bank && audio) audio->PlayOneShot(*bank);
}

void ActorSound::OnDeath(DeathInfo) {
    const MultiSoundBank* bank = _deathSound.get();
    MultiAudioManager* manager = MultiAudioManager::instance();
    const MultiAudioSource* audio = source();
    if (!bank || !manager || !audio) return;
    manager->PlayOneShot(*bank, transform()->position(), audio->maxDistance(), 0);
}
