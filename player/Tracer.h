// Tracer: the line from a ray weapon's muzzle to its hit point, fading out over its time to live.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {
class LineRenderer;
class TypeInfo;
}  // namespace Engine

class Tracer : public Engine::Behaviour {
public:
    float _startingTimeToLive = 0.2f;  // seconds
    Engine::Ref<Engine::LineRenderer> _lineRenderer;  // the object's own when unset
    Engine::Color _startColor = Engine::ColorWhite;
    Engine::Color _endColor = Engine::ColorWhite;

    // A world-space line of two points.
    void Init(const Engine::Vector3& start, const Engine::Vector3& end);
    float timeToLive() const { return _timeToLive; }

    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    float _timeToLive = 0;
};
