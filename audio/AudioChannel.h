// AudioChannel: one channel of the sound manager's pool (or one registered external source): its audio source, its
// volume before the music or effect level, and the paused mark.
#pragma once

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

class AudioChannel {
public:
    Engine::Ref<Engine::AudioSource> m_source;
    float m_volume = 1;  // before the level; the source's output volume is this times the level
    bool m_paused = false;
    // Raised each time the pool hands the channel out, so a sound id kept from an earlier use reads as stale.
    int m_generation = 0;
};

using AudioChannelPtr = std::shared_ptr<AudioChannel>;
