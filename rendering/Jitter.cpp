// A fresh offset on every axis each frame.
#include "rendering/Jitter.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

// Moves the object each frame to a random point in a box around the position stored on waking.
void Jitter::Awake() { _startPosition = transform()->position(); }

float Jitter::Offset(float amount) {
    // Scales the draw to 0..1, then to -amount..amount: 0.75 with an amount of 0.01 gives 0.005.
    const float unit = static_cast<float>(_stream() - std::minstd_rand::min()) /
                       static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
    return (unit * 2.0f - 1.0f) * amount;
}

void Jitter::Update() {
    const float a = _jitterAmount;
    const float x = Offset(a);
    const float y = Offset(a);
    const float z = Offset(a);
    // Added to the stored start, not the current position, so offsets never accumulate.
    transform()->position(_startPosition + Engine::Vector3(x, y, z));
}

const Engine::TypeInfo& Jitter::Type() {
    static const auto info =
        Engine::TypeInfo::Define<Jitter, Engine::Behaviour>("Jitter").Field("_jitterAmount", &Jitter::_jitterAmount);
    return info;
}
