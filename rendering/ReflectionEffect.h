// ReflectionEffect: gives reflective floors a planar mirror image. Before its camera renders, it renders that
// camera's view mirrored in a horizontal plane into a square texture, published as "_ReflectionPlaneTex"; the global
// keywords "PLANAR_REFLECTION" and "CUBEMAP_REFLECTION" tell the materials which source to use. Below quality level 3
// the materials use their cube map.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/RenderBehaviour.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"

class ReflectionEffect : public Engine::RenderBehaviour {
public:
    static constexpr std::uint32_t AlwaysHiddenLayer = 1u << 4;  // never seen in a reflection

    ReflectionEffect() : RenderBehaviour(PreRender | PostRender) {}

    Engine::Ref<Engine::Shader> _replacementShader;
    Engine::Vector3 _worldSamplePoint{0, 0, 0};  // a point of the mirror plane, whose normal is world up
    bool m_DisablePixelLights = true;
    int m_TextureSize = 256;
    float m_ClipPlaneOffset = 0.07f;
    std::uint32_t m_ReflectLayers = 0xFFFFFFFFu;
    bool renderToTexture = true;

    static inline bool s_InsideWater = false;

    void CreateWaterObjects(Engine::Camera* current, Engine::Camera*& reflectionCamera);
    void UpdateCameraModes(const Engine::Camera* src, Engine::Camera* dest) const;
    static void CalculateReflectionMatrix(Engine::Matrix4x4& reflectionMat, const Engine::Vector4& plane);
    Engine::Vector4 CameraSpacePlane(const Engine::Camera* cam, const Engine::Vector3& pos,
                                     const Engine::Vector3& normal, float sideSign) const;
    static void CalculateObliqueMatrix(Engine::Matrix4x4& projection, const Engine::Vector4& clipPlane);
    static float sgn(float a) { return a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f); }

    Engine::RenderTexture* reflectionTexture() const { return m_ReflectionTexture.get(); }
    Engine::Camera* reflectionCameraFor(const Engine::Camera* camera) const;

    void OnPreRender() override;
    void OnPostRender() override;

    static const Engine::TypeInfo& Type();

protected:
    void OnDisable() override;

private:
    std::unordered_map<int, Engine::Ref<Engine::Camera>> m_ReflectionCameras;  // by rendering camera's instance id
    std::unique_ptr<Engine::RenderTexture> m_ReflectionTexture;
    int m_OldReflectionTextureSize = 0;
};
