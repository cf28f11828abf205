// The camera's viewport, projection and conversions between world, viewport and screen points.
#include "engine/rendering/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/Shader.h"

namespace Engine {

namespace {

// Computes a camera's matrices and converts points between world, viewport (0 to 1) and screen
// pixels, and keeps the list of enabled cameras. The conversions are chained: screen points go
// through the viewport form, and world points through the view and projection matrices. An aspect,
// projection or view matrix that has been set explicitly takes the place of the computed one, and
// the conversions follow it. Enabling and disabling edit the shared list, whose order decides
// which camera is found first.
std::vector<Ref<Camera>>& LiveCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

// Camera space looks along +Z; the projection expects a view looking along -Z.
const Matrix4x4 FlipZ = glm::scale(Matrix4x4(1.0f), Vector3(1, 1, -1));

}  // namespace

void Camera::rect(const Rect& value) {
    const float x = Clamp01(value.x);
    const float y = Clamp01(value.y);
    // The size is limited to what is left beyond the clamped corner, so the viewport cannot reach
    // past the screen: x = 0.75 with a width of 0.5 gives a width of 0.25.
    _rect = {x, y, std::clamp(value.width, 0.0f, 1.0f - x), std::clamp(value.height, 0.0f, 1.0f - y)};
}

Rect Camera::pixelRect() const {
    const auto w = static_cast<float>(Screen::width());
    const auto h = static_cast<float>(Screen::height());
    // _rect holds the width in z and the height in w.
    return {_rect.x * w, _rect.y * h, _rect.z * w, _rect.w * h};
}

// Adding 0.5 rounds to the nearest pixel where the cast alone would cut off: 853.6 becomes 854.
int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width + 0.5f); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height + 0.5f); }

float Camera::aspect() const {
    if (_aspect) return *_aspect;
    const Rect pixels = pixelRect();
    // A viewport without height yields 1, which avoids a division by zero.
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

void Camera::aspect(float value) {
    // Zero, negative, NaN and infinite values are ignored and the previous aspect stays in force.
    if (value > 0 && std::isfinite(value)) _aspect = value;
}

Matrix4x4 Camera::projectionMatrix() const {
    if (_projection) return *_projection;
    const float a = aspect();
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Equal planes would divide by zero in the projection formulas. Near and far both at 0 become
    // 0.0001 and 0.0011.
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, nearPlane,
                          farPlane);
    // The angle is vertical. At 0 the scale, which divides by the tangent of half the angle, would
    // be infinite, and at 180 that tangent has no finite value.
    const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
    return glm::perspective(glm::radians(fov), a, nearPlane, farPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    if (_worldToCamera) return *_worldToCamera;
    // The transform's matrix is applied first and Z is mirrored last, so points in front of the
    // camera get a negative z. A matrix set in its place has to follow the same convention,
    // because the depth calculations negate z.
    return FlipZ * sceneObject()->transform()->worldToLocalMatrix();
}

void Camera::SetReplacementShader(Shader* shader, const std::string& replacementTag) {
    // Held through a reference that replacementShader() resolves on each call.
    _replacementShader = shader;
    _replacementTag = replacementTag;
}

void Camera::ResetReplacementShader() {
    _replacementShader = nullptr;
    _replacementTag.clear();
}

Shader* Camera::replacementShader() const { return _replacementShader.get(); }

// Inverts the view matrix instead of reading the transform, so it stays consistent with an
// explicitly set view.
Matrix4x4 Camera::cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    const Vector4 view = worldToCameraMatrix() * Vector4(position, 1.0f);
    const Vector4 clip = projectionMatrix() * view;
    // In a perspective view w is the distance in front of the camera and is 0 for a point level
    // with it; the small value avoids the division by zero. Behind the camera w is negative and x
    // and y come out mirrored, so callers should look at the sign of the returned depth.
    const float w = clip.w != 0 ? clip.w : 1e-6f;
    // Depth is the distance along the camera's forward axis, whatever the projection.
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& position) const {
    const Rect pixels = pixelRect();
    return {pixels.x + position.x * pixels.width, pixels.y + position.y * pixels.height, position.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& position) const {
    const Rect pixels = pixelRect();
    // The reverse of ViewportToScreenPoint: with a viewport starting at pixel 960 and 960 wide,
    // pixel 1440 gives 0.5. An empty viewport gives 0 instead of dividing by zero.
    return {pixels.width > 0 ? (position.x - pixels.x) / pixels.width : 0,
            pixels.height > 0 ? (position.y - pixels.y) / pixels.height : 0, position.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const {
    // Unproject the points on the near and far planes, then walk along that line to the asked depth.
    const Matrix4x4 inverse = glm::inverse(viewProjection());
    // Viewport coordinates run from 0 to 1 and clip coordinates from -1 to 1, so 0.25 becomes
    // -0.5.
    const float x = position.x * 2 - 1, y = position.y * 2 - 1;
    Vector4 nearPoint = inverse * Vector4(x, y, -1, 1);
    Vector4 farPoint = inverse * Vector4(x, y, 1, 1);
    const Vector3 a = Vector3(nearPoint) / (nearPoint.w != 0 ? nearPoint.w : 1e-6f);
    const Vector3 b = Vector3(farPoint) / (farPoint.w != 0 ? farPoint.w : 1e-6f);
    const Matrix4x4 toCamera = worldToCameraMatrix();
    // The depths are measured from the unprojected points and not taken from the clip plane
    // fields, so the result also holds for an explicitly set projection.
    const float depthA = -(toCamera * Vector4(a, 1)).z;
    const float depthB = -(toCamera * Vector4(b, 1)).z;
    // Without a difference in depth there is no line to walk along, and the next line would divide
    // by zero.
    if (depthB == depthA) return a;
    // Depth changes evenly along the line. With planes at 1 and 101, a depth of 26 gives t = 0.25;
    // depths outside the planes extend the line beyond its ends.
    const float t = (position.z - depthA) / (depthB - depthA);
    return a + (b - a) * t;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

Ray Camera::ViewportPointToRay(const Vector3& position) const {
    // The z of the given position is not used. The ray starts on the near plane and points to the
    // same viewport point on the far plane, which suits both projections: perspective rays spread
    // out and orthographic ones run parallel.
    const Vector3 start = ViewportToWorldPoint({position.x, position.y, nearClipPlane});
    const Vector3 end = ViewportToWorldPoint({position.x, position.y, farClipPlane});
    return {start, end - start};
}

Ray Camera::ScreenPointToRay(const Vector3& position) const {
    return ViewportPointToRay(ScreenToViewportPoint(position));
}

void Camera::OnEnable() {
    auto& cameras = LiveCameras();
    // Clears out references whose camera no longer exists before the list grows.
    std::erase_if(cameras, [](const Ref<Camera>& c) { return c == nullptr; });
    // Appended at the end, so a camera that is disabled and enabled again moves behind the others.
    // There is no check for duplicates: OnDisable has to have removed the earlier entry.
    cameras.emplace_back(this);
    InvalidateRenderHooks();
}

void Camera::OnDisable() {
    std::erase_if(LiveCameras(), [this](const Ref<Camera>& c) { return c == nullptr || c.get() == this; });
    InvalidateRenderHooks();
}

// Returns a separate list in the order of enabling, so a caller may enable or disable cameras
// while walking it. The pointers are not owning and are best not stored.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> result;
    for (const Ref<Camera>& ref : LiveCameras())
        if (Camera* camera = ref.get(); camera && !camera->isDestroyed() && camera->isActiveAndEnabled())
            result.push_back(camera);
    return result;
}

int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

Camera* Camera::main() {
    // With several tagged cameras the one enabled longest wins. Each call builds the whole list
    // anew, so a frequent caller does better to keep the result for the frame.
    for (Camera* camera : allCameras())
        if (camera->sceneObject()->tag() == MainCameraTag) return camera;
    return nullptr;
}

// The explicit aspect, projection and view matrices and the replacement shader are not among the
// registered fields.
const TypeInfo& Camera::Type() {
    static const auto info = TypeInfo::Define<Camera, Behaviour>("Camera")
                                 .Enum(EnumInfo::Define<CameraClearFlags>("CameraClearFlags")
                                           .Value("Skybox", CameraClearFlags::Skybox)
                                           .Value("SolidColor", CameraClearFlags::SolidColor)
                                           .Value("Depth", CameraClearFlags::Depth)
                                           .Value("Nothing", CameraClearFlags::Nothing))
                                 .Field("fieldOfView", &Camera::fieldOfView)
                                 .Field("nearClipPlane", &Camera::nearClipPlane)
                                 .Field("farClipPlane", &Camera::farClipPlane)
                                 .Field("orthographic", &Camera::orthographic)
                                 .Field("orthographicSize", &Camera::orthographicSize)
                                 .Field("cullingMask", &Camera::cullingMask)
                                 .Field("depth", &Camera::depth)
                                 .Field("clearFlags", &Camera::clearFlags)
                                 .Field("backgroundColor", &Camera::backgroundColor)
                                 .Field("useOcclusionCulling", &Camera::useOcclusionCulling)
                                 .Field("layerCullDistances", &Camera::layerCullDistances)
                                 .Field("layerCullSpherical", &Camera::layerCullSpherical)
                                 .Field("rect", &Camera::_rect)
                                 .Field("targetTexture", &Camera::targetTexture);
    return info;
}

}  // namespace Engine
