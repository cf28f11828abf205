// The framework's registration: component types, enumerations and the class-wide state that each engine start resets.
#include "framework/FrameworkTypes.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "framework/DataTypes.h"
#include "framework/DebugUtils.h"
#include "framework/Easing.h"
#include "framework/FrameworkObject.h"
#include "framework/FrameworkStartupTypes.h"
#include "framework/RoutineTypes.h"
#include "framework/SaveTypes.h"
#include "framework/GameTime.h"
#include "framework/HelperTypes.h"
#include "framework/NonStopTime.h"
#include "framework/PausableAnimation.h"
#include "framework/ToolkitTypes.h"
#include "framework/TriggerTracker.h"

namespace Framework {

void RegisterTypes() {
    Engine::RegisterType<FrameworkObject>();
    Engine::RegisterType<GameTime>();
    Engine::RegisterType<NonStopTime>();
    Engine::RegisterType<TriggerTracker>();
    Engine::RegisterType<PausableAnimation>();
    RegisterToolkitTypes();
    RegisterStartupTypes();
    RegisterRoutineTypes();
    RegisterHelperTypes();
    RegisterDataTypes();
    RegisterSaveTypes();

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

    // Registration may run more than once; the resets are added once.
    static bool resetsAdded = false;
    if (resetsAdded) return;
    resetsAdded = true;
    Engine::EngineLoop::AddReset([] {
        FrameworkObject::purgeQueued = false;
        DebugUtils::enableLogging = true;
    });
}

}  // namespace Framework
