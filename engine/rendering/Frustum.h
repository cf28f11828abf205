// Frustum: the six planes that bound what a view-projection shows, and whether a box lies at least partly inside.
#pragma once

#include <array>

#include "engine/math/Math.h"
#include "engine/physics/Bounds.h"

namespace Engine {

struct Frustum {
    // Left, right, bottom, top, near, far; each (normal, offset) with the normal pointing inward, so a point p is on
    // the inner side when dot(normal, p) + offset >= 0.
    std::array<Vector4, 6> planes{};

    // From a world-to-clip matrix with clip depth from -1 to 1, as a camera's projection times its world-to-camera.
    static Frustum FromMatrix(const Matrix4x4& worldToClip);

    // False only when the box lies wholly outside one plane. A box near a corner, outside the frustum yet beside no
    // single plane, counts as inside: the test errs toward showing.
    bool Intersects(const Bounds& box) const;
};

}  // namespace Engine
