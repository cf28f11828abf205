// The line renderer's points.
#include "engine/rendering/LineRenderer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Keeps a line's points in one vector whose size is the point count. The count setter resizes it,
// and the indexed accessors check against that size before touching an element. SetPosition never
// grows the list, so the count has to be set before points are written by index.
void LineRenderer::positionCount(int count) { _positions.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("LineRenderer.SetPosition index out of bounds: " + std::to_string(index));
        return;
    }
    // Negative indices have returned by now, so the cast to unsigned cannot wrap.
    _positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("LineRenderer.GetPosition index out of bounds: " + std::to_string(index));
        // Zero is also a valid point, so only the log tells a bad index from a point at the
        // origin.
        return {0, 0, 0};
    }
    return _positions[static_cast<std::size_t>(index)];
}

const TypeInfo& LineRenderer::Type() {
    static const auto info = TypeInfo::Define<LineRenderer, Renderer>("LineRenderer")
                                 .Field("useWorldSpace", &LineRenderer::useWorldSpace)
                                 .Field("loop", &LineRenderer::loop)
                                 .Field("startColor", &LineRenderer::startColor)
                                 .Field("endColor", &LineRenderer::endColor)
                                 .Field("startWidth", &LineRenderer::startWidth)
                                 .Field("endWidth", &LineRenderer::endWidth)
                                 .Field("_positions", &LineRenderer::_positions);
    return info;
}

}  // namespace Engine
