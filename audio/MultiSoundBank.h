// MultiSoundBank: clips with a volume and a pitch range, from which positional one-shots pick at random.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class MultiSoundBank : public Engine::Behaviour {
public:
    float volume = 1;
    float _minPitch = 1;
    float _maxPitch = 1;
    std::vector<Engine::Ref<Engine::AudioClip>> _clips;
    // Picks from a random stream of the sounds' own rather than the game's: a bank heard on every shot then leaves
    // the game's sequence, and so every seeded replay of play, as it would be without it.
    bool _ownRandomStream = false;

    // A clip chosen uniformly at random; null when the list is empty.
    Engine::AudioClip* GetClip() const;
    float GetPitch() const;

    static const Engine::TypeInfo& Type();
};
