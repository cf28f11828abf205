// Engine::Random: the process's one seedable, deterministic random number generator.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/math/Math.h"

namespace Engine {

// xorshift128 (Marsaglia) over four 32-bit words. Every draw of the game and the engine goes through this one state,
// so a seeded run replays exactly. Main thread only: nothing here is synchronised.
class Random {
public:
    // The whole generator state; saving it and setting it back replays the same sequence. Never all zero.
    struct State {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::uint32_t z = 0;
        std::uint32_t w = 0;

        friend bool operator==(const State&, const State&) = default;
    };

    // The seed a fresh engine starts from, so every run of a fresh engine draws the same sequence.
    static constexpr int DefaultSeed = 0;

    // Expands one int into the four words with the 1812433253 recurrence, which never yields an all-zero state.
    static void InitState(int seed);
    // Seeds with DefaultSeed; the engine calls it at start-up.
    static void Reset();

    static State state();
    // An all-zero state would make xorshift return zero forever: it is refused with an error and the state is kept.
    static void state(State value);

    // A float in [0, 1], both ends included.
    static float value();
    // A float between the two ends, both included; min > max draws from the swapped range.
    static float Range(float min, float max);
    // An int in [min, max), unbiased; min == max gives min; min > max gives a value in (max, min]. Every call takes
    // at least one draw, min == max included.
    static int Range(int min, int max);

    // Uniform in the ball of radius 1.
    static Vector3 insideUnitSphere();
    // Uniform on the sphere of radius 1.
    static Vector3 onUnitSphere();
    // Uniform in the disc of radius 1.
    static Vector2 insideUnitCircle();
    // Uniform on the circle of radius 1.
    static Vector2 onUnitCircle();

    // A uniform random bit generator over the engine's state, for std::shuffle and the standard distributions.
    // It holds nothing: every copy draws from, and advances, the one engine generator.
    class Generator {
    public:
        using result_type = std::uint32_t;
        static constexpr result_type min() { return 0; }
        static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
        result_type operator()() const { return Random::NextBits(); }
    };

private:
    static std::uint32_t NextBits();
};

}  // namespace Engine
