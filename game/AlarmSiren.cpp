// The siren's switching on and its retraction.
#include "game/AlarmSiren.h"

#include "audio/MultiAudioSource.h"
#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace {

// Plays the default clip and holds it at its first frame: the siren stands retracted.
void Retract(Engine::Animation* animation) {
    // Callers pass what their reference gives, which is null when the siren has no such animation.
    if (!animation) return;
    // Sampling comes before Stop, while the clip is still playing, and is skipped when Play
    // reports that nothing started.
    if (animation->Play()) animation->Sample();
    animation->Stop();
}

}  // namespace

const Engine::TypeInfo& AlarmSiren::Type() {
    static const auto info = Engine::TypeInfo::Define<AlarmSiren, Engine::Behaviour>("AlarmSiren")
                                 .Field("_effectObjects", &AlarmSiren::_effectObjects)
                                 .Field("_popoutAnimation", &AlarmSiren::_popoutAnimation)
                                 .Field("isActivated", &AlarmSiren::isActivated)
                                 .Message("OnRestartLevel", &AlarmSiren::OnRestartLevel);
    return info;
}

void AlarmSiren::Awake() {
    _animation = sceneObject()->GetComponent<Engine::Animation>();
    _audioSource = sceneObject()->GetComponent<MultiAudioSource>();
}

void AlarmSiren::Start() {
    // isActivated is a registered field, so it may hold true before this point. Clearing it keeps
    // the first Activate from being skipped.
    isActivated = false;
    SwitchEffects(false);
}

void AlarmSiren::SwitchEffects(bool on) {
    // Empty entries in the list are passed over.
    for (const auto& object : _effectObjects)
        if (object) object->SetActive(on);
}

void AlarmSiren::Activate() {
    // Further calls do nothing while the siren is on, so clips and sound are not started again.
    // Start and OnRestartLevel clear the flag.
    if (isActivated) return;
    SwitchEffects(true);
    if (Engine::Animation* animation = _animation.get()) animation->Play();
    if (Engine::Animation* popout = _popoutAnimation.get()) popout->Play();
    if (MultiAudioSource* source = _audioSource.get()) source->Play();
    isActivated = true;
}

// Reached through the message registered in Type. It undoes all that Activate did, even if the
// siren was not on, and leaves it ready to be activated again.
void AlarmSiren::OnRestartLevel() {
    isActivated = false;
    SwitchEffects(false);
    Retract(_animation.get());
    Retract(_popoutAnimation.get());
    if (MultiAudioSource* source = _audioSource.get()) source->Stop();
}
