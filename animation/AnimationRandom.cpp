// The animation graphs' random stream: the engine's generator, its state swapped in for each draw.
#include "animation/AnimationRandom.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/Random.h"

namespace {

constexpr int GraphSeed = 0x414e494d;

struct Stream {
    Engine::Random::State state;
    bool seeded = false;
};

Stream& TheStream() {
    static Stream stream;
    static const bool resetAdded = (Engine::EngineLoop::AddReset([] { stream.seeded = false; }), true);
    (void)resetAdded;
    return stream;
}

// Runs one draw on the graphs' state and puts the game's shared state back as it was.
template <class Draw>
auto OnGraphStream(Draw draw) {
    Stream& stream = TheStream();
    const Engine::Random::State shared = Engine::Random::state();
    if (stream.seeded) {
        Engine::Random::state(stream.state);
    } else {
        Engine::Random::InitState(GraphSeed);
        stream.seeded = true;
    }
    const auto result = draw();
    stream.state = Engine::Random::state();
    Engine::Random::state(shared);
    return result;
}

}  // namespace

namespace AnimationRandom {

float value() {
    return OnGraphStream([] { return Engine::Random::value(); });
}

int Range(int min, int max) {
    return OnGraphStream([=] { return Engine::Random::Range(min, max); });
}

void Seed(int seed) {
    Stream& stream = TheStream();
    const Engine::Random::State shared = Engine::Random::state();
    Engine::Random::InitState(seed);
    stream.state = Engine::Random::state();
    stream.seeded = true;
    Engine::Random::state(shared);
}

void SeedFromRun(int runSeed) { Seed(runSeed ^ GraphSeed); }

}  // namespace AnimationRandom
