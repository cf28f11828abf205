// AudioMixer: a mixer whose exposed parameters (attenuations in decibels) can be set by name.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"

namespace Engine {

class TypeInfo;

class AudioMixer : public DataAsset {
public:
    AudioMixer() = default;

    // Makes a parameter settable; its value starts at 0.
    void ExposeParameter(std::string parameterName);
    // False, and nothing is set, for a parameter the mixer does not expose.
    bool SetFloat(std::string_view parameterName, float value);
    bool GetFloat(std::string_view parameterName, float& value) const;

    // The names exposed from the asset file; ExposeParameter adds to them.
    std::vector<std::string> exposedParameters;

    static const TypeInfo& Type();

private:
    std::map<std::string, float, std::less<>> _values;
};

}  // namespace Engine
