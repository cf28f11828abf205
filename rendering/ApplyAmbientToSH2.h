// ApplyAmbientToSH2: adds the scene's ambient colour into every baked light probe when it wakes.
#pragma once

#include "engine/core/Behaviour.h"

class ApplyAmbientToSH2 : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
};
