// The screenshot camera's toggle and its free flight.
#include "debug/MarketingCamera.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/rendering/Camera.h"

using Engine::Input;
using Engine::KeyCode;

// Runs a free camera that takes over the view while game time stands still. Awake starts it
// switched off and keeps its object across scene loads; Update then polls the toggle key and
// steers only while _enabled is set. Toggle saves the time scale and the cameras it turns off on
// the way in, and uses both on the way out. A camera on the object itself is optional: without one
// the object still flies and the game still freezes.
void MarketingCamera::Awake() {
    _disabledCameras.clear();
    if (Engine::Camera* own = GetComponent<Engine::Camera>()) own->enabled(false);
    _enabled = false;
    Engine::Object::DontDestroyOnLoad(sceneObject());
}

// The pose is copied even when the object has no camera of its own; the lens and culling settings
// need one. With no main camera, or when the main camera is this one, the last pose and settings
// stay.
void MarketingCamera::CopyMainCamera() {
    Engine::Camera* main = Engine::Camera::main();
    Engine::Camera* own = GetComponent<Engine::Camera>();
    if (!main || main == own) return;
    transform()->position(main->transform()->position());
    transform()->rotation(main->transform()->rotation());
    if (!own) return;
    own->fieldOfView = main->fieldOfView;
    own->nearClipPlane = main->nearClipPlane;
    own->farClipPlane = main->farClipPlane;
    own->cullingMask = main->cullingMask;
    own->orthographic = main->orthographic;
    own->layerCullDistances = main->layerCullDistances;
    own->layerCullSpherical = main->layerCullSpherical;
    own->useOcclusionCulling = main->useOcclusionCulling;
}

void MarketingCamera::Toggle() {
    // Runs before any camera is switched, so on the way in the main camera is read before the loop
    // below turns it off.
    CopyMainCamera();
    _enabled = !_enabled;
    Engine::Camera* own = GetComponent<Engine::Camera>();
    if (own) own->enabled(_enabled);
    if (_enabled) {
        // Must be read before the scale is set to 0; the other way round, 0 would be saved and the
        // game would stay frozen after the switch back.
        _savedTimescale = Engine::Time::timeScale();
        Engine::Time::timeScale(0);
        for (Engine::Camera* camera : Engine::Camera::allCameras()) {
            // Cameras that are already off, or whose object is inactive, are not remembered, so
            // the way out does not turn on a camera this toggle never turned off.
            if (camera == own || !camera->enabled() || !camera->sceneObject()->activeInHierarchy()) continue;
            camera->enabled(false);
            _disabledCameras.emplace_back(camera);
        }
        return;
    }
    // Overwrites any time scale set while the free camera was on.
    Engine::Time::timeScale(_savedTimescale);
    // A camera that a scene load destroyed meanwhile reads as null and is skipped.
    for (const auto& remembered : _disabledCameras)
        if (Engine::Camera* camera = remembered.get()) camera->enabled(true);
    // Without this, the next way out would also switch on cameras remembered from this round.
    _disabledCameras.clear();
}

void MarketingCamera::Update() {
    // The press that switches the camera on goes on to steer in the same frame; the press that
    // switches it off stops at the next line.
    if (Input::GetKeyDown(static_cast<KeyCode>(_pauseButton))) Toggle();
    if (!_enabled) return;

    Engine::Transform* self = transform();
    const float mouseX = Input::GetAxisRaw("Mouse X");
    const float mouseY = Input::GetAxisRaw("Mouse Y");
    // Mouse button 1 turns and button 2 pans. The two tests are independent, so both can act in
    // one frame. At the default sensitivity of 0.1, a mouse X of 50 turns the camera 5 degrees.
    if (Input::GetMouseButton(1)) {
        self->Rotate(Engine::Vector3{0, 1, 0}, _mouseSensitivity * mouseX);
        self->Rotate(Engine::Vector3{1, 0, 0}, -_mouseSensitivity * mouseY);
    }
    if (Input::GetMouseButton(2)) {
        self->position(self->position() + self->up() * (_mouseSensitivity * mouseY));
        self->position(self->position() + self->right() * (_mouseSensitivity * mouseX));
    }
    // One unit a frame, so flight works with the game frozen.
    if (Input::GetKey(static_cast<KeyCode>('a'))) self->position(self->position() - self->right());
    // Each key is tested alone: a and d together cancel out, while w and d together move one unit
    // along each axis, about 1.41 units in all.
    if (Input::GetKey(static_cast<KeyCode>('d'))) self->position(self->position() + self->right());
    if (Input::GetKey(static_cast<KeyCode>('s'))) self->position(self->position() - self->forward());
    if (Input::GetKey(static_cast<KeyCode>('w'))) self->position(self->position() + self->forward());

    // At the default sensitivity of 3, a wheel step of 1 takes a 60 degree view to 57. From 2
    // degrees the same step would give -1, which the clamp raises to 1; the upper bound likewise
    // keeps the angle below 180.
    if (Engine::Camera* own = GetComponent<Engine::Camera>())
        own->fieldOfView =
            std::clamp(own->fieldOfView - _scrollSensitivity * Input::GetAxisRaw("Mouse ScrollWheel"), 1.0f, 179.0f);
}

// The list of switched-off cameras is not registered as a field; it is run-time state that Awake
// clears.
const Engine::TypeInfo& MarketingCamera::Type() {
    static const auto info = Engine::TypeInfo::Define<MarketingCamera, Engine::Behaviour>("MarketingCamera")
                                 .Field("_pauseButton", &MarketingCamera::_pauseButton)
                                 .Field("_mouseSensitivity", &MarketingCamera::_mouseSensitivity)
                                 .Field("_scrollSensitivity", &MarketingCamera::_scrollSensitivity)
                                 .Field("_enabled", &MarketingCamera::_enabled)
                                 .Field("_savedTimescale", &MarketingCamera::_savedTimescale);
    return info;
}
