// The registration of the build settings, the layer names and the save enumerations, and their resets.
#include "framework/DataTypes.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Layers.h"
#include "engine/core/TypeInfo.h"
#include "framework/BuildConfig.h"
#include "framework/BuildPrefs.h"
#include "framework/LayerPresets.h"
#include "framework/SaveSystem.h"

namespace Framework {

void FillLayerNames() {
    // The built-in layers (0 to 7) keep their engine names.
    Engine::Layers::SetLayerName(8, "World");
    Engine::Layers::SetLayerName(9, "Player");
    Engine::Layers::SetLayerName(10, "Corpse");
    Engine::Layers::SetLayerName(11, "Monster");
    Engine::Layers::SetLayerName(12, "Prop");
    Engine::Layers::SetLayerName(13, "Door");
    Engine::Layers::SetLayerName(14, "Distortion");
    Engine::Layers::SetLayerName(15, "FrontUI");
    Engine::Layers::SetLayerName(16, "Sound");
    Engine::Layers::SetLayerName(17, "NetworkPrediction");
}

void RegisterDataTypes() {
    Engine::RegisterType<BuildConfig::Item>();
    Engine::RegisterType<BuildConfig>();
    Engine::RegisterType<BuildPrefs>();

    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<EncryptionScheme>("SaveSystem::EncryptionScheme")
                                       .Value("None", EncryptionScheme::None)
                                       .Value("XorKey", EncryptionScheme::XorKey));
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<CompressionScheme>("SaveSystem::CompressionScheme")
                                       .Value("None", CompressionScheme::None));

    FillLayerNames();

    // Registration may run more than once; the resets are added once.
    static bool resetsAdded = false;
    if (resetsAdded) return;
    resetsAdded = true;
    Engine::EngineLoop::AddReset([] {
        LayerPresets::Forget();
        SaveSystem::xorKey(SaveSystem::DefaultXorKey);
    });
}

}  // namespace Framework
