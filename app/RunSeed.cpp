// The run's seed given to the game's random streams.
#include "app/RunSeed.h"

#include "animation/AnimationRandom.h"
#include "engine/core/Random.h"

namespace RunSeed {

void Apply(int seed) {
    Engine::Random::InitState(seed);
    AnimationRandom::SeedFromRun(seed);
}

}  // namespace RunSeed
