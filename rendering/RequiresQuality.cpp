// The quality check made each time the component is enabled; later changes of level are not followed.
#include "rendering/RequiresQuality.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/GraphicsSettings.h"

void RequiresQuality::OnEnable() {
    if (Engine::QualitySettings::GetQualityLevel() < requiredQualityLevel) sceneObject()->SetActive(false);
}

const Engine::TypeInfo& RequiresQuality::Type() {
    static const auto info = Engine::TypeInfo::Define<RequiresQuality, Engine::Behaviour>("RequiresQuality")
                                 .Field("requiredQualityLevel", &RequiresQuality::requiredQualityLevel);
    return info;
}
