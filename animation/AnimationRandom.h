// AnimationRandom: the animation graphs' own random stream, for the draws a graph adds to the game's (which ready
// transition of an inner state machine fires, a probability condition).
#pragma once

namespace AnimationRandom {

// The same generator as the engine's, on a state of its own: a body's idle variant or an inner machine's pick must
// not shift the game's shared random sequence (spread, enemy choices, the bots' aim). A fresh engine starts it again
// from the same seed, so every run draws the same sequence unless the run gives a seed of its own.
float value();
// An int in [min, max), as the engine's Range.
int Range(int min, int max);
// Starts the stream again from a seed.
void Seed(int seed);
// Starts the stream from the seed of a run, mixed so that it draws another sequence than the game's shared stream
// started from the same seed; a run seed of 0 gives the stream a fresh engine starts with.
void SeedFromRun(int runSeed);

}  // namespace AnimationRandom
