// ShaderLOD: sets the global shader level of detail from the game's quality level when it starts.
#pragma once

#include "engine/core/Behaviour.h"

class ShaderLOD : public Engine::Behaviour {
public:
    int _highShaderValue = 300;  // Medium and High
    int _lowShaderValue = 200;   // Low

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
