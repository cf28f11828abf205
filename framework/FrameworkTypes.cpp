// The framework's registration: its component and record types, the enumerations no type of it stores, the game's
// layer names, and the class-wide state that each engine start resets.
#include "framework/FrameworkTypes.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Layers.h"
#include "engine/core/TypeInfo.h"
#include "framework/BehaviourBase.h"
#include "framework/BuildConfig.h"
#include "framework/BuildPrefs.h"
#include "framework/CreateTemplateOnAwake.h"
#include "framework/DebugUtils.h"
#include "framework/Easing.h"
#include "framework/EnforceUnique.h"
#include "framework/FrameworkObject.h"
#include "framework/GameInfo.h"
#include "framework/GameTime.h"
#include "framework/GlobalSaveData.h"
#include "framework/InstantiateOnInstantiate.h"
#include "framework/LayerPresets.h"
#include "framework/MathUtils.h"
#include "framework/NonStopTime.h"
#include "framework/ObjectTracker.h"
#include "framework/PausableAnimation.h"
#include "framework/PlatformSpecific.h"
#include "framework/PooledObject.h"
#include "framework/QualityLevel.h"
#include "framework/RoutineHolder.h"
#include "framework/RoutineRunner.h"
#include "framework/RoutineUtils.h"
#include "framework/SaveGame.h"
#include "framework/SaveGameManager.h"
#include "framework/SaveSystem.h"
#include "framework/Starter.h"
#include "framework/SteppedBehaviour.h"
#include "framework/SteppedUpdateManager.h"
#include "framework/TriggerTracker.h"
#include "framework/UpdateText.h"

namespace Framework {

// Fills the engine's tables at start-up with component and record types, hand-defined enumerations
// and the names of layers 8 to 17. RegisterTypes makes these entries again at each call, this
// function included, and then a function-local flag lets just the first call hand the engine loop
// its reset function. That function writes starting values into class-wide variables of other
// classes, which would otherwise carry over from one engine start to the next in the same process.
void FillLayerNames() {
    // The built-in layers (0 to 7) keep their engine names.
    Engine::Layers::SetLayerName(8, "World");
    Engine::Layers::SetLayerName(9, "Player");
    Engine::Layers::SetLayerName(10, "Corpse");
    // The enemies are on 14, the number their brains put a placed enemy on; 11 carries the distortion effects.
    Engine::Layers::SetLayerName(11, "Distortion");
    Engine::Layers::SetLayerName(12, "Prop");
    Engine::Layers::SetLayerName(13, "Door");
    Engine::Layers::SetLayerName(14, "Monster");
    Engine::Layers::SetLayerName(15, "FrontUI");
    Engine::Layers::SetLayerName(16, "Sound");
    Engine::Layers::SetLayerName(17, "NetworkPrediction");
}

// Work above the flag at the end repeats with each call, so a line added there must bear running
// twice. A new class-wide variable that a run can change needs its starting value in the reset
// function instead.
void RegisterTypes() {
    Engine::RegisterType<FrameworkObject>();
    Engine::RegisterType<GameTime>();
    Engine::RegisterType<NonStopTime>();
    Engine::RegisterType<TriggerTracker>();
    Engine::RegisterType<PausableAnimation>();

    // Enumerations defined by hand here have no component or record that brings them in, unlike
    // QualityLevel, which GameInfo::Type() attaches to its own description. A new member needs its
    // own Value line: GameSettingEnum, for one, treats a stored number without a name as unknown.
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<EasingMode>("EasingMode")
                                       .Value("In", EasingMode::In)
                                       .Value("Out", EasingMode::Out)
                                       .Value("InOut", EasingMode::InOut));
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<EasingType>("EasingType")
                                       .Value("Step", EasingType::Step)
                                       .Value("Linear", EasingType::Linear)
                                       .Value("Sine", EasingType::Sine)
                                       .Value("Quadratic", EasingType::Quadratic)
                                       .Value("Cubic", EasingType::Cubic)
                                       .Value("Quartic", EasingType::Quartic)
                                       .Value("Quintic", EasingType::Quintic));

    Engine::RegisterType<ObjectTracker>();
    Engine::RegisterType<Stepped::SteppedUpdateManager>();
    Engine::RegisterType<SteppedBehaviour>();

    Engine::RegisterType<Starter>();
    Engine::RegisterType<EnforceUnique>();

    Engine::RegisterType<RoutineRunner>();
    Engine::RegisterType<RoutineHolder>();
    Engine::RegisterType<RoutineUtils>();

    Engine::RegisterType<PooledObject>();
    Engine::RegisterType<InstantiateOnInstantiate>();
    Engine::RegisterType<BehaviourBase>();
    Engine::RegisterType<CreateTemplateOnAwake>();
    Engine::RegisterType<PlatformSpecific>();
    Engine::RegisterType<GameInfo>();
    Engine::RegisterType<UpdateText>();

    Engine::RegisterType<BuildConfig::Item>();
    Engine::RegisterType<BuildConfig>();
    Engine::RegisterType<BuildPrefs>();

    // The registered name is separate text: it carries the SaveSystem:: prefix that the C++ name
    // lacks here, so renaming the type does not change it.
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<EncryptionScheme>("SaveSystem::EncryptionScheme")
                                       .Value("None", EncryptionScheme::None)
                                       .Value("XorKey", EncryptionScheme::XorKey));
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<CompressionScheme>("SaveSystem::CompressionScheme")
                                       .Value("None", CompressionScheme::None));

    // Standing above the flag, this puts the ten names back at every registration, not just the
    // first.
    FillLayerNames();

    Engine::RegisterType<SaveGame::InventorySave>();
    Engine::RegisterType<SaveGame::PlayerSave>();
    Engine::RegisterType<SaveGame>();
    Engine::RegisterType<GlobalSaveData>();
    Engine::RegisterType<SaveGameManager>();

    // Registration may run more than once; the resets are added once.
    static bool resetsAdded = false;
    // The flag is not among the values reset below, so it holds for the life of the process and a
    // later engine start cannot add the function again.
    if (resetsAdded) return;
    resetsAdded = true;
    // Captures nothing and touches class-wide state alone, so it needs no live scene object when
    // the engine loop calls it.
    Engine::EngineLoop::AddReset([] {
        // RegisterStartupTypes adds the same two zeros under its own flag; when both registrations
        // run, they are written twice with the same result.
        Starter::nativeScreenWidth = 0;
        Starter::nativeScreenHeight = 0;
        MathUtils::LAMBDA = 0.00001f;
        LayerPresets::Forget();
        SaveSystem::xorKey(SaveSystem::DefaultXorKey);
        // A request left from the previous run would make PurgeIfQueued purge in the new one. The
        // counter needs no line here, as it belongs to each FrameworkObject and begins at 0.
        FrameworkObject::purgeQueued = false;
        DebugUtils::enableLogging = true;
    });
}

}  // namespace Framework
