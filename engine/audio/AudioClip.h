// AudioClip: a named sound with a length in seconds; the headless engine plays no samples, only its time.
#pragma once

#include <string>

#include "engine/core/DataAsset.h"

namespace Engine {

class TypeInfo;

class AudioClip : public DataAsset {
public:
    AudioClip() = default;
    AudioClip(std::string clipName, float clipLength) : length(clipLength) { name(std::move(clipName)); }

    float length = 1;  // seconds at pitch 1

    static const TypeInfo& Type();
};

}  // namespace Engine
