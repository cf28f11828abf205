// The player camera's field of view by viewport, and the mutant's widening and narrowing.
#include "player/CameraFOV.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "framework/Duration.h"
#include "player/CameraController.h"

// Fits the camera's field of view to its viewport and animates it for the mutant. Apply captures
// the camera's own value once and computes from that capture, so repeated calls do not compound.
// SetMutant starts ChangeFOV, which offsets from whatever value it finds when it begins. A
// narrowing ends in Apply, which sets the exact fitted value again.
Engine::Camera* CameraFOV::camera() const { return GetComponent<Engine::Camera>(); }

void CameraFOV::OnEnable() {
    // Set by Apply only once a camera was found, so an enable without one leaves the next enable
    // to try again.
    if (_appliedOnce) return;
    Apply();
}

void CameraFOV::Apply() {
    Engine::Camera* cam = camera();
    if (!cam) return;
    _appliedOnce = true;
    if (!_capturedFOV) {
        _capturedCameraFOV = cam->fieldOfView;
        _capturedFOV = true;
    }
    const Engine::Rect viewport = cam->rect();
    float ratio = 1;
    // A viewport twice as wide as it is high gives 0.5, so a captured 90 becomes 45. A zero width
    // would divide by zero and keeps the ratio at 1.
    if (!CameraController::IsTabletSplitScreen() && viewport.width > 0) ratio = viewport.height / viewport.width;
    cam->fieldOfView = _capturedCameraFOV * ratio;
}

void CameraFOV::SetMutant(bool mutant) {
    // Two changes at once would fight over the field of view every frame.
    if (_change) StopCoroutine(_change);
    _change = StartCoroutine(ChangeFOV(mutant), "ChangeFOV");
}

void CameraFOV::PushWeaponCamera(float z) {
    Engine::Transform* weapon = _weaponCameraTrans.get();
    if (!weapon) return;
    Engine::Vector3 local = weapon->localPosition();
    local.z = z;
    weapon->localPosition(local);
}

Engine::Enumerator CameraFOV::ChangeFOV(bool mutant) {
    Engine::Camera* cam = camera();
    if (!cam) co_return;
    const float base = cam->fieldOfView;
    const float sign = mutant ? 1.0f : -1.0f;
    Duration duration(mutant ? WideningSeconds : NarrowingSeconds, true);
    while (!duration.isElapsed()) {
        const float p = duration.proportionElapsed();
        // Looked up on every pass, since the camera can go away between yields. From a base of 60,
        // halfway through widening by 30 gives 75.
        if (Engine::Camera* live = camera()) live->fieldOfView = base + sign * p * _additionalMutantFOV;
        PushWeaponCamera(mutant ? p * WeaponCameraPush : WeaponCameraPush - p * WeaponCameraPush);
        co_yield nullptr;
    }
    if (!mutant) Apply();
}

const Engine::TypeInfo& CameraFOV::Type() {
    static const auto info = Engine::TypeInfo::Define<CameraFOV, Engine::Behaviour>("CameraFOV")
                                 .Field("_capturedCameraFOV", &CameraFOV::_capturedCameraFOV)
                                 .Field("_capturedFOV", &CameraFOV::_capturedFOV)
                                 .Field("_additionalMutantFOV", &CameraFOV::_additionalMutantFOV)
                                 .Field("_weaponCameraTrans", &CameraFOV::_weaponCameraTrans);
    return info;
}
