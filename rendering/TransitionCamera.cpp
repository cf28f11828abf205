// The black camera's set-up and its switch.
#include "rendering/TransitionCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// Builds a solid black camera on its own object when it wakes, and lets Show and Hide switch it on
// and off. It is left disabled, so the screen stays visible until Show. Where Awake stored no
// camera, as on a duplicate, both calls do nothing.
void TransitionCamera::Awake() {
    AutoSingletonBehaviour::Awake();
    if (sceneObject()->isDestroyed()) return;  // a duplicate: its object is going
    Engine::Camera* black = sceneObject()->AddComponent<Engine::Camera>();
    black->depth = Depth;
    black->clearFlags = Engine::CameraClearFlags::SolidColor;
    black->backgroundColor = Engine::Color(0, 0, 0, 1);
    black->cullingMask = 0;  // it draws no objects
    black->enabled(false);
    _camera = black;
}

void TransitionCamera::Show() {
    if (Engine::Camera* black = _camera.get()) black->enabled(true);
}

void TransitionCamera::Hide() {
    if (Engine::Camera* black = _camera.get()) black->enabled(false);
}

const Engine::TypeInfo& TransitionCamera::Type() {
    static const auto info = Engine::TypeInfo::Define<TransitionCamera, Engine::Behaviour>("TransitionCamera");
    return info;
}
