// The frustum's planes from a matrix (each a sum or difference of its rows) and the box test against them.
#include "engine/rendering/Frustum.h"

#include <cmath>

namespace Engine {

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    // glm is column-major: row i is (m[0][i], m[1][i], m[2][i], m[3][i]).
    const auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vector4 x = row(0), y = row(1), z = row(2), w = row(3);
    Frustum frustum;
    frustum.planes = {w + x, w - x, w + y, w - y, w + z, w - z};
    return frustum;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vector4& plane : planes) {
        const Vector3 normal(plane);
        // The box's reach toward the plane's outside, and how far inside its centre lies, in the plane's own scale.
        const float reach = std::abs(normal.x) * box.extents.x + std::abs(normal.y) * box.extents.y +
                            std::abs(normal.z) * box.extents.z;
        const float inside = Dot(normal, box.center) + plane.w;
        if (inside + reach < 0) return false;
    }
    return true;
}

}  // namespace Engine
