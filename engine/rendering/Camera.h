// Camera: a view onto the world as data: where it draws on the screen, its projection and what it culls; no pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/rendering/Ray.h"

namespace Engine {

class RenderTexture;
class Shader;
class TypeInfo;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Camera space looks along the object's +Z; the projection maps it to clip space with x right, y up and depth from
// -1 at the near plane to 1 at the far plane. Screen points are pixels from the bottom left of the screen, with z the
// distance in front of the camera along its forward axis.
class Camera : public Behaviour {
public:
    static constexpr const char* MainCameraTag = "MainCamera";

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    float depth = 0;  // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    bool useOcclusionCulling = true;
    // Per layer, the distance beyond which its objects are culled; 0 culls that layer at the far clip plane.
    std::vector<float> layerCullDistances = std::vector<float>(Layers::Count, 0.0f);
    // Whether the layer distances are measured from the camera's position (a sphere) rather than along its view.
    bool layerCullSpherical = false;
    // Where the camera draws; null draws to the screen.
    Ref<RenderTexture> targetTexture;

    // The viewport as fractions of the screen, origin at the bottom left; kept within the screen.
    Rect rect() const { return {_rect.x, _rect.y, _rect.z, _rect.w}; }
    void rect(const Rect& value);
    // The viewport in pixels of the current screen size.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // Width over height: the viewport's own unless set; reset goes back to following the viewport.
    float aspect() const;
    void aspect(float value);
    void ResetAspect() { _aspect.reset(); }
    bool hasCustomAspect() const { return _aspect.has_value(); }

    // Built from the field of view (or orthographic size), aspect and clip planes unless set; reset goes back to
    // building it, so it follows later changes of those again.
    Matrix4x4 projectionMatrix() const;
    void projectionMatrix(const Matrix4x4& value) { _projection = value; }
    void ResetProjectionMatrix() { _projection.reset(); }
    bool hasCustomProjection() const { return _projection.has_value(); }

    // World to camera space (looking along +Z) and its inverse; follows the object's transform unless set.
    Matrix4x4 worldToCameraMatrix() const;
    void worldToCameraMatrix(const Matrix4x4& value) { _worldToCamera = value; }
    void ResetWorldToCameraMatrix() { _worldToCamera.reset(); }
    Matrix4x4 cameraToWorldMatrix() const;

    Vector3 WorldToViewportPoint(const Vector3& position) const;
    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    Vector3 ViewportToScreenPoint(const Vector3& position) const;
    Vector3 ScreenToViewportPoint(const Vector3& position) const;
    // From the near plane through the screen point, away from the camera.
    Ray ScreenPointToRay(const Vector3& position) const;
    Ray ViewportPointToRay(const Vector3& position) const;

    // Renders the camera now, with its hooks, into its target; works on a disabled camera and may nest inside
    // another camera's render.
    void Render();
    // Renders once with every object drawn by the replacement shader's sub-shader matching its "tag" value.
    void RenderWithShader(Shader* shader, const std::string& replacementTag);
    // From now on every render of this camera uses the replacement.
    void SetReplacementShader(Shader* shader, const std::string& replacementTag);
    void ResetReplacementShader();
    Shader* replacementShader() const;
    const std::string& replacementTag() const { return _replacementTag; }

    // The camera rendering now (inside its hooks too), or null outside any render.
    static Camera* current();

    // The first enabled camera on an active object tagged "MainCamera", in the order they went live; or null.
    static Camera* main();
    // Every enabled camera on an active object, in the order they went live.
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    static const TypeInfo& Type();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Matrix4x4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector4 _rect{0, 0, 1, 1};  // x, y, width, height: a vector, so scene files can set it
    std::optional<float> _aspect;
    std::optional<Matrix4x4> _projection;
    std::optional<Matrix4x4> _worldToCamera;
    Ref<Shader> _replacementShader;
    std::string _replacementTag;
};

}  // namespace Engine
