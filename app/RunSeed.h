// RunSeed: a run's --seed, given to every random stream the game draws from, so that one seed plays one game.
#pragma once

namespace RunSeed {

// Starts the engine's shared stream and the animation graphs' own stream from the run's seed.
void Apply(int seed);

}  // namespace RunSeed
