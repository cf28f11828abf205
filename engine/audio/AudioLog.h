// AudioLog: what the engine's audio sources were asked to play, at what volume and where; tests read it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/math/Math.h"

namespace Engine {

struct AudioLogEntry {
    std::string source;  // the source's object name
    std::string clip;    // the clip's name
    float volume = 1;    // the source's volume; for a one-shot, times the scale
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    Vector3 position{0, 0, 0};  // the source's world position when it started
    int frame = 0;
};

class AudioLog {
public:
    // Only the latest entries are kept, so a long run does not grow without bound.
    static constexpr std::size_t Capacity = 4096;

    static void Record(AudioLogEntry entry);
    static const std::deque<AudioLogEntry>& entries();
    // Every play since the engine started, also those no longer kept.
    static std::uint64_t totalCount();
    static void Clear();
};

}  // namespace Engine
