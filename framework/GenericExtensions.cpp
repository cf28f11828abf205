// The coin toss on the engine's generator.
#include "framework/GenericExtensions.h"

bool GenericExtensions::CoinToss(const Engine::Random& rng) {
    (void)rng;
    return Engine::Random::value() < 0.5f;
}
