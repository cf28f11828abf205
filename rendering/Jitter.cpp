// A fresh offset on every axis each frame.
#include "rendering/Jitter.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

void Jitter::Awake() { _startPosition = transform()->position(); }

void Jitter::Update() {
    const float a = _jitterAmount;
    transform()->position(_startPosition + Engine::Vector3(Engine::Random::Range(-a, a), Engine::Random::Range(-a, a),
                                                           Engine::Random::Range(-a, a)));
}

const Engine::TypeInfo& Jitter::Type() {
    static const auto info =
        Engine::TypeInfo::Define<Jitter, Engine::Behaviour>("Jitter").Field("_jitterAmount", &Jitter::_jitterAmount);
    return info;
}
