// Jitter: shakes its object around the world position it woke at.
#pragma once

#include <random>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

class Jitter : public Engine::Behaviour {
public:
    float _jitterAmount = 0.01f;  // world units, each axis

    const Engine::Vector3& startPosition() const { return _startPosition; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    float Offset(float amount);

    Engine::Vector3 _startPosition{0, 0, 0};
    // Its own stream: a shaking prop must not shift the game's shared random sequence (spread, enemy choices).
    std::minstd_rand _stream{1};
};
