// AudioClip: a named sound with a length in seconds, and the samples of its sound file when it has one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"

namespace Engine {

class TypeInfo;

class AudioClip : public DataAsset {
public:
    AudioClip() = default;
    AudioClip(std::string clipName, float clipLength) : length(clipLength) { name(std::move(clipName)); }

    float length = 1;  // seconds at pitch 1
    // A 16-bit PCM WAV under Resources/ ("Audio/Sounds/Door_Open.wav"); empty: the clip is silent.
    std::string soundFile;

    // The sound file's samples, mono at the mixer's rate, read at the first call; empty (and logged once) without a
    // file, or when it cannot be read or lies outside Resources/.
    const std::vector<float>& samples() const;

    static const TypeInfo& Type();

private:
    mutable std::shared_ptr<const std::vector<float>> _samples;
};

}  // namespace Engine
