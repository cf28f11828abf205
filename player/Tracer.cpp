// The tracer's line and its fade.
#include "player/Tracer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/LineRenderer.h"
#include "framework/ObjectTracker.h"

void Tracer::Awake() {
    // A renderer assigned beforehand is kept; otherwise the one on this object is used, and
    // without either the tracer draws nothing but still times out.
    if (!_lineRenderer) _lineRenderer = GetComponent<Engine::LineRenderer>();
    _timeToLive = _startingTimeToLive;
}

void Tracer::Init(const Engine::Vector3& start, const Engine::Vector3& end) {
    Engine::LineRenderer* line = _lineRenderer.get();
    if (!line) return;
    line->useWorldSpace = true;
    line->SetPositions({start, end});
}

void Tracer::Update() {
    _timeToLive -= Engine::Time::deltaTime();
    // A starting time of zero or less would make the division meaningless, so the fade is 0. With
    // 0.2 s to live and 0.05 s left it is 0.25.
    const float fade = _startingTimeToLive > 0 ? Engine::Clamp01(_timeToLive / _startingTimeToLive) : 0.0f;
    if (Engine::LineRenderer* line = _lineRenderer.get()) {
        line->startColor = _startColor;
        // The colour was just copied afresh from the setting, so the fade does not compound from
        // frame to frame: an alpha of 0.8 at fade 0.25 gives 0.2.
        line->startColor.a *= fade;
        line->endColor = _endColor;
        line->endColor.a *= fade;
    }
    if (_timeToLive <= 0) ObjectTracker::TrackedDestroy(sceneObject());
}

void Tracer::OnRestartLevel() { _timeToLive = _startingTimeToLive; }

const Engine::TypeInfo& Tracer::Type() {
    using Self = Tracer;
    static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("Tracer")
                                 .Field("_startingTimeToLive", &Self::_startingTimeToLive)
                                 .Field("_lineRenderer", &Self::_lineRenderer)
                                 .Field("_startColor", &Self::_startColor)
                                 .Field("_endColor", &Self::_endColor)
                                 .Message("OnRestartLevel", &Self::OnRestartLevel);
    return info;
}
