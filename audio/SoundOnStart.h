// SoundOnStart: plays one clip once at its object's position when the object starts.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SoundOnStart : public Engine::Behaviour {
public:
    Engine::Ref<Engine::AudioClip> clip;
    float volume = 1;  // before the effect level

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
