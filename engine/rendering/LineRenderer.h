// LineRenderer: a line through points with colours and widths at its ends, as data.
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/rendering/Renderer.h"

namespace Engine {

class TypeInfo;

class LineRenderer : public Renderer {
public:
    bool useWorldSpace = true;  // points in world space; else in the object's own
    bool loop = false;
    Color startColor = ColorWhite;
    Color endColor = ColorWhite;
    float startWidth = 1;
    float endWidth = 1;

    int positionCount() const { return static_cast<int>(_positions.size()); }
    // Grows with points at the origin or drops points from the end; a negative count is 0.
    void positionCount(int count);
    // An index outside the points is logged and changes nothing.
    void SetPosition(int index, const Vector3& position);
    // The point, or zero (logged) for an index outside the points.
    Vector3 GetPosition(int index) const;
    // Replaces every point.
    void SetPositions(const std::vector<Vector3>& positions) { _positions = positions; }
    const std::vector<Vector3>& positions() const { return _positions; }

    static const TypeInfo& Type();

private:
    std::vector<Vector3> _positions{Vector3(0, 0, 0), Vector3(0, 0, 1)};
};

}  // namespace Engine
