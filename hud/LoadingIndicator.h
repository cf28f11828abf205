// LoadingIndicator: a spinner that turns in steps on real time, so it also turns while the game is paused.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class LoadingIndicator : public Engine::Behaviour {
public:
    float _rotationSpeed = 30;        // degrees per step
    float _maxUpdateFrequency = 0.1f;  // seconds of real time between steps

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    float _lastUpdatedTime = 0;  // real time
};
