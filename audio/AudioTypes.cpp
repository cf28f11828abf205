// The audio folder's small components and its registration; safe to run more than once.
#include "audio/AudioTypes.h"

#include "audio/ExternalSoundSource.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "audio/SoundController.h"
#include "audio/SoundOnStart.h"
#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

const Engine::TypeInfo& ExternalSoundSource::Type() {
    static const auto info = Engine::TypeInfo::Define<ExternalSoundSource, Engine::Behaviour>("ExternalSoundSource");
    return info;
}

// With the manager or the source missing, it logs which one and leaves _registered false. When
// both are missing, only the manager is named.
void ExternalSoundSource::Start() {
    TovikSoundManager* manager = TovikSoundManager::instance();
    auto* source = GetComponent<Engine::AudioSource>();
    if (!manager || !source) {
        DebugUtils::LogError("ExternalSoundSource on ", sceneObject()->name(),
                             manager ? " has no audio source" : " started with no sound manager");
        return;
    }
    manager->RegisterExternalSource(source);
    _registered = true;
}

// Undoes only a Start that got as far as registering. The manager is looked up afresh, as it may
// be gone before this object when both are torn down together.
void ExternalSoundSource::OnDestroy() {
    if (!_registered) return;
    if (TovikSoundManager* manager = TovikSoundManager::instance())
        manager->DeregisterExternalSource(GetComponent<Engine::AudioSource>());
}

const Engine::TypeInfo& SoundOnStart::Type() {
    static const auto info = Engine::TypeInfo::Define<SoundOnStart, Engine::Behaviour>("SoundOnStart")
                                 .Field("clip", &SoundOnStart::clip)
                                 .Field("volume", &SoundOnStart::volume);
    return info;
}

void SoundOnStart::Start() {
    TovikSoundManager* manager = TovikSoundManager::instance();
    if (!manager) {
        DebugUtils::LogError("SoundOnStart on ", sceneObject()->name(), " started with no sound manager");
        return;
    }
    // The position is read once and the returned channel is not kept, so the sound is not moved
    // along if the object moves later. The 1 is the pitch, left as recorded.
    manager->PlaySoundAt(clip.get(), transform()->position(), volume, 1, false);
}

void RegisterAudioTypes() {
    // The static's initialiser runs on the first call only, so further calls of this function do
    // not add the reset again. The reset starts the sound ids over, so the ids of an earlier
    // engine in the same process do not carry on into the next.
    static const bool resetAdded = (Engine::EngineLoop::AddReset([] { SoundEvent::ResetIds(); SoundController::_soundIDCounter = 0; }), true);
    (void)resetAdded;
    Engine::RegisterType<TovikSoundManager>();
    Engine::RegisterType<ExternalSoundSource>();
    Engine::RegisterType<SoundOnStart>();
    Engine::RegisterType<SoundBank>();
    Engine::RegisterType<SoundLibrary>();
    Engine::RegisterType<SoundController>();
    Engine::RegisterType<MultiAudioManager>();
    Engine::RegisterType<MultiAudioListener>();
    Engine::RegisterType<MultiAudioSource>();
    Engine::RegisterType<MultiSoundBank>();
}
