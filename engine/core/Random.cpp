// The engine's xorshift128 generator and the draws built on it.
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr float TwoPi = 2.0f * Pi;

constexpr Random::State Expand(int seed) {
    std::uint32_t words[4] = {static_cast<std::uint32_t>(seed), 0, 0, 0};
    for (std::uint32_t i = 1; i < 4; ++i) words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
    return Random::State{words[0], words[1], words[2], words[3]};
}

// Constant-initialised, so a draw made before the engine's Reset still sees the default sequence.
constinit Random::State current = Expand(Random::DefaultSeed);

// Lemire's multiply-and-reject: an unbiased value in [0, span) for span > 0, from the draw given and, rarely, more.
std::uint32_t Bounded(std::uint32_t bits, std::uint32_t span, std::uint32_t (*next)()) {
    std::uint64_t product = std::uint64_t(bits) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = std::uint64_t(next()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace

void Random::InitState(int seed) { current = Expand(seed); }

void Random::Reset() { InitState(DefaultSeed); }

Random::State Random::state() { return current; }

void Random::state(State value) {
    FAIL_IF(value == State{}, "Random: an all-zero state is not a valid xorshift state");
    current = value;
}

std::uint32_t Random::NextBits() {
    State& s = current;
    const std::uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

float Random::value() {
    // 24 bits fit a float exactly; dividing by 2^24 - 1 makes both 0 and 1 reachable.
    constexpr float Steps = 16777215.0f;
    return static_cast<float>(NextBits() >> 8) / Steps;
}

float Random::Range(float min, float max) {
    const double t = value();
    // In double so that wide ranges neither overflow nor round past an end; the clamp keeps the last ulp inside.
    const auto result = static_cast<float>(double(min) + (double(max) - double(min)) * t);
    return std::clamp(result, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int max) {
    const std::uint32_t bits = NextBits();
    if (min == max) return min;
    // Unsigned arithmetic: the span of any two ints fits 32 bits, and wrapping back to int is well defined.
    const auto from = static_cast<std::uint32_t>(min);
    const auto to = static_cast<std::uint32_t>(max);
    if (min < max) return static_cast<int>(from + Bounded(bits, to - from, NextBits));
    return static_cast<int>(from - Bounded(bits, from - to, NextBits));
}

Vector3 Random::insideUnitSphere() {
    // Rejection from the cube: exactly uniform, about two tries on average. Each coordinate is drawn in its own
    // statement so that the order of draws is fixed.
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float z = Range(-1.0f, 1.0f);
        const Vector3 point(x, y, z);
        if (SqrMagnitude(point) <= 1.0f) return point;
    }
}

Vector3 Random::onUnitSphere() {
    // Height uniform in [-1, 1] and a uniform angle give a uniform point on the sphere.
    const float z = Range(-1.0f, 1.0f);
    const float angle = value() * TwoPi;
    const float radius = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3(radius * std::cos(angle), radius * std::sin(angle), z);
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const Vector2 point(x, y);
        if (SqrMagnitude(point) <= 1.0f) return point;
    }
}

Vector2 Random::onUnitCircle() {
    const float angle = value() * TwoPi;
    return Vector2(std::cos(angle), std::sin(angle));
}

}  // namespace Engine
