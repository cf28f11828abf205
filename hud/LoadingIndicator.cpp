// The stepped spinner.
#include "hud/LoadingIndicator.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Renderer.h"

// Turns the object one fixed step about its forward axis when enough real time has passed and its
// renderer is enabled. Type registers the step and the interval as fields.
const Engine::TypeInfo& LoadingIndicator::Type() {
    static const auto info = Engine::TypeInfo::Define<LoadingIndicator, Engine::Behaviour>("LoadingIndicator")
                                 .Field("_rotationSpeed", &LoadingIndicator::_rotationSpeed)
                                 .Field("_maxUpdateFrequency", &LoadingIndicator::_maxUpdateFrequency);
    return info;
}

void LoadingIndicator::Update() {
    const Engine::Renderer* renderer = GetComponent<Engine::Renderer>();
    if (!renderer || !renderer->enabled()) return;
    const float now = Engine::Time::realtimeSinceStartup();
    // A gap equal to the interval still waits, and a long stall gives one step, not several.
    if (now - _lastUpdatedTime <= _maxUpdateFrequency) return;
    transform()->Rotate(Engine::Vector3Forward, _rotationSpeed);
    _lastUpdatedTime = now;
}
