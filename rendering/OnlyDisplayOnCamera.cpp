// The per-camera scale switch.
#include "rendering/OnlyDisplayOnCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

// Rewrites the scale before each camera's draw, so the value left by the previous camera never
// carries over. The null test on the current camera keeps an unset target from matching it; the
// shown scale is 1.
void OnlyDisplayOnCamera::OnWillRenderObject() {
    Engine::Camera* current = Engine::Camera::current();
    const bool shown = current && current == targetCamera.get();
    transform()->localScale(shown ? Engine::Vector3(1, 1, 1) : Engine::Vector3(0, 0, 0));
}

const Engine::TypeInfo& OnlyDisplayOnCamera::Type() {
    static const auto info =
        Engine::TypeInfo::Define<OnlyDisplayOnCamera, Engine::RenderBehaviour>("OnlyDisplayOnCamera")
            .Field("targetCamera", &OnlyDisplayOnCamera::targetCamera);
    return info;
}
