// The registration tables of the engine's own object types.
#include "engine/core/EngineTypes.h"

#include "engine/animation/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/DataAsset.h"
#include "engine/core/TextAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/GamepadDevices.h"
#include "engine/gui/GUI.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/PublisherKit.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/RenderingTypes.h"

namespace Engine {

const TypeInfo& Component::Type() {
    static const auto info = TypeInfo::Define<Component>("Component");
    return info;
}

const TypeInfo& Behaviour::Type() {
    static const auto info = TypeInfo::Define<Behaviour, Component>("Behaviour");
    return info;
}

const TypeInfo& Transform::Type() {
    static const auto info = TypeInfo::Define<Transform, Component>("Transform");
    return info;
}

const TypeInfo& SceneObject::Type() {
    static const auto info = TypeInfo::Define<SceneObject>("SceneObject");
    return info;
}

void RegisterTypes() {
    RegisterType<Component>();
    RegisterType<Behaviour>();
    RegisterType<Transform>();
    RegisterType<SceneObject>();
    RegisterType<DataAsset>();
    RegisterType<TextAsset>();
    RegisterType<AnimationClip>();
    RegisterType<Animation>();
    RegisterType<Mesh>();
    RegisterType<Collider>();
    RegisterType<BoxCollider>();
    RegisterType<SphereCollider>();
    RegisterType<CapsuleCollider>();
    RegisterType<MeshCollider>();
    RegisterType<CharacterController>();
    RegisterType<Rigidbody>();
    RegisterType<ParticleSystem>();
    RegisterRenderingTypes();
    RegisterType<GamepadDeviceManager>();
    RegisterAudioTypes();
    RegisterGuiTypes();
    RegisterPlatformTypes();
    TypeInfo::RegisterEnum(EnumInfo::Define<WrapMode>("WrapMode")
                               .Value("Default", WrapMode::Default)
                               .Value("Once", WrapMode::Once)
                               .Value("Loop", WrapMode::Loop)
                               .Value("PingPong", WrapMode::PingPong)
                               .Value("ClampForever", WrapMode::ClampForever));
    TypeInfo::RegisterEnum(EnumInfo::Define<AnimationBlendMode>("AnimationBlendMode")
                               .Value("Blend", AnimationBlendMode::Blend)
                               .Value("Additive", AnimationBlendMode::Additive));
}

}  // namespace Engine
