// The registration of the pools', helpers' and small scene components' types, and the reset of their class-wide state.
#include "framework/HelperTypes.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "framework/BehaviourBase.h"
#include "framework/CreateTemplateOnAwake.h"
#include "framework/GameInfo.h"
#include "framework/InstantiateOnInstantiate.h"
#include "framework/MathUtils.h"
#include "framework/PlatformSpecific.h"
#include "framework/PooledObject.h"
#include "framework/QualityLevel.h"

namespace Framework {

void RegisterHelperTypes() {
    Engine::RegisterType<PooledObject>();
    Engine::RegisterType<InstantiateOnInstantiate>();
    Engine::RegisterType<BehaviourBase>();
    Engine::RegisterType<CreateTemplateOnAwake>();
    Engine::RegisterType<PlatformSpecific>();
    Engine::RegisterType<GameInfo>();
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<QualityLevel>("QualityLevel")
                                       .Value("Low", QualityLevel::Low)
                                       .Value("Medium", QualityLevel::Medium)
                                       .Value("High", QualityLevel::High));

    // Registration may run more than once; the reset is added once.
    static bool resetAdded = false;
    if (resetAdded) return;
    resetAdded = true;
    Engine::EngineLoop::AddReset([] { MathUtils::LAMBDA = 0.00001f; });
}

}  // namespace Framework
