// Registers the clip player's types and enumerations.
#include "engine/animation/AnimationArea.h"

#include "engine/animation/Animation.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

void RegisterAnimationTypes() {
    TypeInfo::RegisterEnum(EnumInfo::Define<WrapMode>("WrapMode")
                               .Value("Default", WrapMode::Default)
                               .Value("Once", WrapMode::Once)
                               .Value("Loop", WrapMode::Loop)
                               .Value("PingPong", WrapMode::PingPong)
                               .Value("ClampForever", WrapMode::ClampForever));
    TypeInfo::RegisterEnum(EnumInfo::Define<AnimationBlendMode>("AnimationBlendMode")
                               .Value("Blend", AnimationBlendMode::Blend)
                               .Value("Additive", AnimationBlendMode::Additive));
    RegisterType<AnimationClip>();
    RegisterType<Animation>();
}

}  // namespace Engine
