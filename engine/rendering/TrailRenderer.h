// TrailRenderer: the trail an object leaves as it moves, as data: the points it dropped and how long they last.
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/rendering/Renderer.h"

namespace Engine {

class TypeInfo;

class TrailRenderer : public Renderer {
public:
    float time = 5;  // seconds of scaled time a point lasts
    float minVertexDistance = 0.1f;
    bool emitting = true;  // drops new points while the object moves
    bool autodestruct = false;
    Color startColor = ColorWhite;
    Color endColor = ColorWhite;
    float startWidth = 1;
    float endWidth = 1;

    // Drops every point.
    void Clear() { _points.clear(); }
    int positionCount() const { return static_cast<int>(_points.size()); }
    // Oldest first; zero for an index outside the points.
    Vector3 GetPosition(int index) const;

    static const TypeInfo& Type();

protected:
    // Drops points that have lasted their time, and a new one where the object stands when it moved far enough,
    // only while the renderer is live and emitting.
    void LateUpdate() override;
    void OnDisable() override {
        Clear();
        Renderer::OnDisable();
    }

private:
    struct Point {
        Vector3 position;
        float born = 0;
    };
    std::vector<Point> _points;
};

}  // namespace Engine
