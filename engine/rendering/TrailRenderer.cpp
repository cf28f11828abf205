// The trail's points as they are dropped and fade.
#include "engine/rendering/TrailRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Ages and extends a list of points that stays oldest first because new ones join at the back.
// Each LateUpdate drops expired points before it decides whether to add one, and GetPosition reads
// what is left by index.
Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {0, 0, 0};
    return _points[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::LateUpdate() {
    const float now = Time::time();
    // Done before the emitting test, so a trail that stopped emitting still fades. With time 5, a
    // point born at 10 goes once the clock passes 15.
    std::erase_if(_points, [&](const Point& p) { return now - p.born > time; });
    if (!emitting) return;
    const Vector3 here = sceneObject()->transform()->position();
    // Measured from the newest point: at 0.1, straight steps of 0.04 add a point on the third.
    if (_points.empty() || Distance(_points.back().position, here) >= minVertexDistance) _points.push_back({here, now});
}

const TypeInfo& TrailRenderer::Type() {
    static const auto info = TypeInfo::Define<TrailRenderer, Renderer>("TrailRenderer")
                                 .Field("time", &TrailRenderer::time)
                                 .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
                                 .Field("emitting", &TrailRenderer::emitting)
                                 .Field("autodestruct", &TrailRenderer::autodestruct)
                                 .Field("startColor", &TrailRenderer::startColor)
                                 .Field("endColor", &TrailRenderer::endColor)
                                 .Field("startWidth", &TrailRenderer::startWidth)
                                 .Field("endWidth", &TrailRenderer::endWidth);
    return info;
}

}  // namespace Engine
