// GameInfo's waking step and its registration.
#include "framework/GameInfo.h"

#include "engine/core/Application.h"
#include "engine/core/TypeInfo.h"

void GameInfo::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    // Only the editing host keeps the scene's value; every device runs at the low level.
    if (!Engine::Application::isEditor()) qualityLevel = QualityLevel::Low;
}

const Engine::TypeInfo& GameInfo::Type() {
    static const auto info = Engine::TypeInfo::Define<GameInfo, Engine::Behaviour>("GameInfo")
                                 .Enum(Engine::EnumInfo::Define<QualityLevel>("QualityLevel")
                                           .Value("Low", QualityLevel::Low)
                                           .Value("Medium", QualityLevel::Medium)
                                           .Value("High", QualityLevel::High))
                                 .Field("qualityLevel", &GameInfo::qualityLevel);
    return info;
}
