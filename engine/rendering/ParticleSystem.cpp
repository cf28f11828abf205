// The particle system's playing state and its advance with time.
#include "engine/rendering/ParticleSystem.h"

#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& ParticleSystem::Type() {
    static const auto info = TypeInfo::Define<ParticleSystem, Behaviour>("ParticleSystem")
                                 .Field("playOnAwake", &ParticleSystem::playOnAwake)
                                 .Field("startSizeMultiplier", &ParticleSystem::startSizeMultiplier)
                                 .Field("loop", &ParticleSystem::loop)
                                 .Field("duration", &ParticleSystem::duration);
    return info;
}

void ParticleSystem::Play() {
    if (_playing) return;
    _playing = true;
    _time = 0;
}

void ParticleSystem::Stop() {
    _playing = false;
    _time = 0;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (!_playing) return;
    _time += Time::deltaTime();
    if (!loop && _time >= duration) Stop();
}

}  // namespace Engine
