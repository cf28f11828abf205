// ScreenAnchor: places its object at a point of a camera's screen (a corner, an edge's middle) at a distance from
// the camera, inside the safe area unless told otherwise.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {
class Camera;
class Transform;
class TypeInfo;
}  // namespace Engine

class ScreenAnchor : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Camera> targetCamera;     // the main camera when unset
    Engine::Vector2 screenAlignment{0, 0};        // -1 to 1 on each axis: (-1, -1) bottom left, (1, 1) top right
    Engine::Vector3 offset{0, 0, 1};              // x, y in screen pixels; z the distance from the camera
    Engine::Ref<Engine::Transform> origin;        // when set, the point is carried over as seen from it
    bool adjustForSafeArea = true;

    void PositionAnchor();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
