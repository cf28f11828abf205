// The mirror render, its matrices and its hidden cameras.
#include "rendering/ReflectionEffect.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/rendering/Texture.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Skybox.h"

namespace {

// Renders a mirrored view just before the component's camera draws, and switches two global shader
// keywords around that draw. OnPreRender obtains a hidden camera and a texture from
// CreateWaterObjects, copies the lens settings, sets the mirrored view and a near plane lying on
// the mirror, renders and then selects the planar image; OnPostRender selects the cube map again.
// The static s_InsideWater flag stops a mirror render from starting inside another. The texture
// and the table of hidden cameras last until OnDisable.
void UseCubeMap() {
    Engine::Shader::EnableKeyword("CUBEMAP_REFLECTION");
    Engine::Shader::DisableKeyword("PLANAR_REFLECTION");
}

// The keywords are switched as a pair, so exactly one of the two is on after either function.
void UsePlanar() {
    Engine::Shader::DisableKeyword("CUBEMAP_REFLECTION");
    Engine::Shader::EnableKeyword("PLANAR_REFLECTION");
}

}  // namespace

void ReflectionEffect::OnPreRender() {
    // Render-texture support counts only when the image goes to a texture. This path creates no
    // camera or texture.
    if (Engine::QualitySettings::GetQualityLevel() < 3 ||
        (renderToTexture && !Engine::SystemInfo::supportsRenderTextures())) {
        UseCubeMap();
        return;
    }
    Engine::Camera* camera = GetComponent<Engine::Camera>();
    // While a mirror render is under way, a call from any instance ends here.
    if (!enabled() || !camera || s_InsideWater) return;
    s_InsideWater = true;

    Engine::Camera* reflection = nullptr;
    CreateWaterObjects(camera, reflection);
    const Engine::Vector3 pos = _worldSamplePoint;
    const Engine::Vector3 normal(0, 1, 0);

    // The light count is a global setting, so it is saved here and put back after the mirror
    // render; otherwise the main view would lose its pixel lights too.
    const int oldPixelLightCount = Engine::QualitySettings::pixelLightCount();
    if (m_DisablePixelLights) Engine::QualitySettings::pixelLightCount(0);

    UpdateCameraModes(camera, reflection);
    if (Engine::Shader* shader = _replacementShader.get()) reflection->SetReplacementShader(shader, "RenderType");

    // The plane is dot(normal, p) + d = 0. A sample point at height 2 with an offset of 0.07 gives
    // d = -2.07, which puts the mirror at height 2.07.
    const float d = -Engine::Dot(normal, pos) - m_ClipPlaneOffset;
    const Engine::Vector4 plane(normal.x, normal.y, normal.z, d);
    Engine::Matrix4x4 mirror(1.0f);
    CalculateReflectionMatrix(mirror, plane);
    const Engine::Vector3 oldpos = camera->transform()->position();
    // A camera at height 5 over a mirror at 2.07 lands at 2 * 2.07 - 5 = -0.86.
    const Engine::Vector3 newpos = Engine::Vector3(mirror * Engine::Vector4(oldpos, 1));
    // The right-hand factor acts first: the world is mirrored, then seen from the unchanged
    // camera.
    reflection->worldToCameraMatrix(camera->worldToCameraMatrix() * mirror);

    // Needs the view matrix set just above, because the plane is expressed in that camera's space.
    const Engine::Vector4 clip = CameraSpacePlane(reflection, pos, normal, 1.0f);
    // Taken afresh from the source camera on each render, so the oblique change to its depth row
    // does not accumulate.
    Engine::Matrix4x4 projection = camera->projectionMatrix();
    CalculateObliqueMatrix(projection, clip);
    reflection->projectionMatrix(projection);

    // Bit 4 is cleared whatever the setting: 0xFFFFFFFF becomes 0xFFFFFFEF.
    reflection->cullingMask = m_ReflectLayers & ~AlwaysHiddenLayer;
    reflection->targetTexture = renderToTexture ? m_ReflectionTexture.get() : nullptr;

    // Mirroring reverses the winding of triangles; without this, front faces would be culled and
    // back faces drawn.
    Engine::GL::invertCulling(true);
    reflection->transform()->position(newpos);
    const Engine::Vector3 euler = camera->transform()->eulerAngles();
    // The pitch changes sign: a camera looking 30 degrees down becomes one looking 30 degrees up
    // from below the plane.
    reflection->transform()->eulerAngles({-euler.x, euler.y, euler.z});
    reflection->Render();
    reflection->transform()->position(oldpos);
    Engine::GL::invertCulling(false);

    if (renderToTexture) Engine::Shader::SetGlobalTexture("_ReflectionPlaneTex", m_ReflectionTexture.get());
    if (m_DisablePixelLights) Engine::QualitySettings::pixelLightCount(oldPixelLightCount);
    // The early returns all come before the flag is set, so none of them leaves it on.
    s_InsideWater = false;
    UsePlanar();
}

// Only the reflecting camera's own view uses the planar image.
void ReflectionEffect::OnPostRender() { UseCubeMap(); }

void ReflectionEffect::OnDisable() {
    m_ReflectionTexture.reset();
    m_OldReflectionTextureSize = 0;
    Engine::World* world = Engine::World::current();
    // These cameras were marked to survive scene loads, so they are removed explicitly here.
    for (auto& [id, camera] : m_ReflectionCameras) {
        Engine::Camera* c = camera.get();
        if (!c) continue;
        if (world && !world->isShuttingDown())
            Engine::Object::DestroyImmediate(c->sceneObject());
        else
            Engine::Object::Destroy(c->sceneObject());
    }
    m_ReflectionCameras.clear();
}

// Only looks up and never creates: a null camera, an unknown id and a destroyed mirror camera all
// give null.
Engine::Camera* ReflectionEffect::reflectionCameraFor(const Engine::Camera* camera) const {
    if (!camera) return nullptr;
    auto it = m_ReflectionCameras.find(camera->GetInstanceID());
    return it == m_ReflectionCameras.end() ? nullptr : it->second.get();
}

void ReflectionEffect::CreateWaterObjects(Engine::Camera* current, Engine::Camera*& reflectionCamera) {
    if (!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) {
        // Freed before its successor is made, so the two textures do not take up memory together.
        m_ReflectionTexture.reset();
        m_ReflectionTexture = std::make_unique<Engine::RenderTexture>(m_TextureSize, m_TextureSize, 16);
        m_ReflectionTexture->name("__WaterReflection" + std::to_string(GetInstanceID()));
        m_ReflectionTexture->isPowerOfTwo = true;
        m_ReflectionTexture->hideFlags = Engine::HideFlags::DontSave;
        m_OldReflectionTextureSize = m_TextureSize;
    }
    std::erase_if(m_ReflectionCameras, [](const auto& entry) { return entry.second == nullptr; });
    if (Engine::Camera* known = reflectionCameraFor(current)) {
        reflectionCamera = known;
        return;
    }
    Engine::SceneObject* object = Engine::SceneObject::Create("Water Refl Camera id" + std::to_string(GetInstanceID()) +
                                                              " for " + std::to_string(current->GetInstanceID()));
    Engine::Camera* made = object->AddComponent<Engine::Camera>();
    object->AddComponent<Engine::Skybox>();
    // Disabled, the camera stays out of regular rendering and draws through the Render call in
    // OnPreRender.
    made->enabled(false);
    object->transform()->position(transform()->position());
    object->transform()->rotation(transform()->rotation());
    object->AddComponent<Engine::FlareLayer>();
    Engine::Object::DontDestroyOnLoad(object);
    m_ReflectionCameras[current->GetInstanceID()] = made;
    reflectionCamera = made;
}

void ReflectionEffect::UpdateCameraModes(const Engine::Camera* src, Engine::Camera* dest) const {
    if (!dest || !src) return;
    dest->clearFlags = src->clearFlags;
    // The texture is reused between renders, so at least its depth must be cleared, or old depth
    // values would reject parts of the new image.
    if (renderToTexture && dest->clearFlags == Engine::CameraClearFlags::Nothing)
        dest->clearFlags = Engine::CameraClearFlags::Depth;
    dest->backgroundColor = src->backgroundColor;
    // A source without a sky material of its own switches the mirror's sky component off, so that
    // a material copied earlier does not linger.
    if (src->clearFlags == Engine::CameraClearFlags::Skybox) {
        const auto* sky = src->GetComponent<Engine::Skybox>();
        auto* mySky = dest->GetComponent<Engine::Skybox>();
        if (mySky) {
            if (sky && sky->material) {
                mySky->enabled(true);
                mySky->material = sky->material;
            } else {
                mySky->enabled(false);
            }
        }
    }
    dest->farClipPlane = src->farClipPlane;
    dest->nearClipPlane = src->nearClipPlane;
    dest->orthographic = src->orthographic;
    dest->fieldOfView = src->fieldOfView;
    dest->aspect(src->aspect());
    dest->orthographicSize = src->orthographicSize;
}

// The plane's normal must have unit length. For the plane (0, 1, 0, -2), m[1][1] is -1 and m[3][1]
// is 4, so height 5 maps to -5 + 4 = -1.
void ReflectionEffect::CalculateReflectionMatrix(Engine::Matrix4x4& m, const Engine::Vector4& p) {
    // glm indexes [column][row].
    m[0][0] = 1 - 2 * p[0] * p[0];
    m[1][0] = -2 * p[0] * p[1];
    m[2][0] = -2 * p[0] * p[2];
    m[3][0] = -2 * p[3] * p[0];

    m[0][1] = -2 * p[1] * p[0];
    m[1][1] = 1 - 2 * p[1] * p[1];
    m[2][1] = -2 * p[1] * p[2];
    m[3][1] = -2 * p[3] * p[1];

    m[0][2] = -2 * p[2] * p[0];
    m[1][2] = -2 * p[2] * p[1];
    m[2][2] = 1 - 2 * p[2] * p[2];
    m[3][2] = -2 * p[3] * p[2];

    m[0][3] = 0;
    m[1][3] = 0;
    m[2][3] = 0;
    m[3][3] = 1;
}

Engine::Vector4 ReflectionEffect::CameraSpacePlane(const Engine::Camera* cam, const Engine::Vector3& pos,
                                                   const Engine::Vector3& normal, float sideSign) const {
    // Raises the point by the same offset that moved the mirror plane, so clipping and mirroring
    // agree on the height.
    const Engine::Vector3 offsetPos = pos + normal * m_ClipPlaneOffset;
    const Engine::Matrix4x4 w = cam->worldToCameraMatrix();
    const Engine::Vector3 cpos = Engine::Vector3(w * Engine::Vector4(offsetPos, 1));
    // The fourth component 0 keeps the camera's translation out of a direction.
    const Engine::Vector3 cnormal = Engine::Normalize(Engine::Vector3(w * Engine::Vector4(normal, 0))) * sideSign;
    return {cnormal.x, cnormal.y, cnormal.z, -Engine::Dot(cpos, cnormal)};
}

void ReflectionEffect::CalculateObliqueMatrix(Engine::Matrix4x4& projection, const Engine::Vector4& clipPlane) {
    // q is the view-space corner of the frustum opposite the clip plane; a zero component of the
    // plane picks the middle of that axis.
    const Engine::Vector4 q =
        Engine::Inverse(projection) * Engine::Vector4(sgn(clipPlane.x), sgn(clipPlane.y), 1.0f, 1.0f);
    // The scale makes dot(c, q) equal 2, which lets the far plane pass through q. In a depth range
    // of -1 to 1 the near plane is row three plus row four, and the loop below makes that sum
    // equal c.
    const Engine::Vector4 c = clipPlane * (2.0f / Engine::Dot(clipPlane, q));
    // The third row becomes c minus the fourth row.
    for (int column = 0; column < 4; ++column) projection[column][2] = c[column] - projection[column][3];
}

const Engine::TypeInfo& ReflectionEffect::Type() {
    static const auto info = Engine::TypeInfo::Define<ReflectionEffect, Engine::RenderBehaviour>("ReflectionEffect")
                                 .Field("_replacementShader", &ReflectionEffect::_replacementShader)
                                 .Field("_worldSamplePoint", &ReflectionEffect::_worldSamplePoint)
                                 .Field("m_DisablePixelLights", &ReflectionEffect::m_DisablePixelLights)
                                 .Field("m_TextureSize", &ReflectionEffect::m_TextureSize)
                                 .Field("m_ClipPlaneOffset", &ReflectionEffect::m_ClipPlaneOffset)
                                 .Field("m_ReflectLayers", &ReflectionEffect::m_ReflectLayers)
                                 .Field("renderToTexture", &ReflectionEffect::renderToTexture);
    return info;
}
