// MultiAudioListener: the marker on each player camera; the split-screen audio hears each sound from the nearest.
#pragma once

#include "engine/core/Behaviour.h"

class MultiAudioListener : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
