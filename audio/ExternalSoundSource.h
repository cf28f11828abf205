// ExternalSoundSource: registers its object's audio source with the sound manager, so the effect level, mute and
// stop reach it too.
#pragma once

#include "engine/core/Behaviour.h"

class ExternalSoundSource : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool _registered = false;
};
