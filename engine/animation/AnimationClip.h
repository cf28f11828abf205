// AnimationClip: a named clip with a real length, as the clip animation player plays it.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace Engine {

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

class AnimationClip : public Object {
public:
    AnimationClip() = default;
    AnimationClip(std::string clipName, float clipLength, WrapMode mode = WrapMode::Once)
        : length(clipLength), wrapMode(mode) {
        name(std::move(clipName));
    }

    float length = 1;       // seconds
    float frameRate = 30;   // frames per second
    WrapMode wrapMode = WrapMode::Once;

    static const class TypeInfo& Type();
};

}  // namespace Engine
