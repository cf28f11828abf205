// The kit's settings asset.
#include "services/OrvaneSettings.h"

#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"

// Describes the settings asset's fields to the engine by name and loads the asset from the
// resources. The description is built on the first call and shared by later ones.
const Engine::TypeInfo& OrvaneSettings::Type() {
    static const auto info = Engine::TypeInfo::Define<OrvaneSettings, Engine::DataAsset>("OrvaneSettings")
                                 .Field("Enabled", &OrvaneSettings::Enabled)
                                 .Field("DisableOptimization", &OrvaneSettings::DisableOptimization)
                                 .Field("mixer", &OrvaneSettings::mixer)
                                 .Field("mixerMusicAttn", &OrvaneSettings::mixerMusicAttn)
                                 .Field("mixerSoundFxAttn", &OrvaneSettings::mixerSoundFxAttn);
    return info;
}

// The text here is the resource's name, separate from the identical type name registered above.
OrvaneSettings* OrvaneSettings::Get() { return Engine::Resources::Load<OrvaneSettings>("OrvaneSettings"); }
