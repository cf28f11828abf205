// OrvaneSettings: the kit's settings asset "OrvaneSettings", read by the default volume handler for its mixer.
#pragma once

#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"

class OrvaneSettings : public Engine::DataAsset {
public:
    bool Enabled = true;
    bool DisableOptimization = false;
    Engine::Ref<Engine::AudioMixer> mixer;
    std::string mixerMusicAttn = "GameMusicAttn";
    std::string mixerSoundFxAttn = "GameSoundFxAttn";

    // Loads "OrvaneSettings" from the resources on every call; null when there is none.
    static OrvaneSettings* Get();
    void Verify() {}

    static const Engine::TypeInfo& Type();
};
