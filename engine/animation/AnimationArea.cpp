// Registers the clip player's types and enumerations.
#include "engine/animation/AnimationArea.h"

#include "engine/animation/Animation.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

EnumInfo DescribeEnum(WrapMode) {
    return EnumInfo::Define<WrapMode>("WrapMode")
        .Value("Default", WrapMode::Default)
        .Value("Once", WrapMode::Once)
        .Value("Loop", WrapMode::Loop)
        .Value("PingPong", WrapMode::PingPong)
        .Value("ClampForever", WrapMode::ClampForever);
}

EnumInfo DescribeEnum(AnimationBlendMode) {
    return EnumInfo::Define<AnimationBlendMode>("AnimationBlendMode")
        .Value("Blend", AnimationBlendMode::Blend)
        .Value("Additive", AnimationBlendMode::Additive);
}

void RegisterAnimationTypes() {
    // No engine type stores the blend mode; the clip's table brings the wrap mode.
    TypeInfo::RegisterEnum(DescribeEnum(AnimationBlendMode{}));
    RegisterType<AnimationClip>();
    RegisterType<Animation>();
}

}  // namespace Engine
