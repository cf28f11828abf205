// The horizontal-plane intersections and closest points.
#include "framework/MathUtils.h"

#include <algorithm>

namespace Framework {

using Engine::Vector3;

// Finds where two lines cross in the x/z plane and builds the segment, ray and line-to-line
// queries on that result. LineToLineIntersection solves for r and s, the crossing's place along
// each line in units of the distance between that line's two points; its callers differ in which r
// and s they accept. ClosestPointOnLine stands apart: it projects in full 3D and needs no
// crossing.
bool MathUtils::LineToLineIntersection(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4,
                                       float& r, float& s) {
    const Vector3 d1 = p2 - p1;
    const Vector3 d2 = p4 - p3;
    // The slopes are compared as float quotients on purpose: two lines along z both give the same infinity and
    // count as parallel, while a 0/0 quotient equals nothing and falls through to the determinant test.
    if (d1.z / d1.x == d2.z / d2.x) {
        r = 0;
        s = 0;
        return false;
    }
    const float g = d1.x * d2.z - d1.z * d2.x;
    // Catches what the quotients miss: lines along z in opposite directions give +infinity and
    // -infinity, and a line whose two points coincide gives 0/0, yet g is 0 for both.
    if (g == 0) {
        r = 0;
        s = 0;
        return false;
    }
    const Vector3 d3 = p1 - p3;
    // For (0,0)-(4,0) and (1,-1)-(1,1) as x,z pairs, g = 8 and d3 = (-1,1), so r = 2/8 = 0.25 and
    // s = 4/8 = 0.5; both lead to (1,0).
    r = (d2.x * d3.z - d2.z * d3.x) / g;
    s = (d1.x * d3.z - d1.z * d3.x) / g;
    return true;
}

bool MathUtils::LineSegmentToLineSegmentIntersection(const Vector3& line1P1, const Vector3& line1P2,
                                                     const Vector3& line2P1, const Vector3& line2P2,
                                                     Vector3& intersectPoint) {
    float r = 0;
    float s = 0;
    if (LineToLineIntersection(line1P1, line1P2, line2P1, line2P2, r, s) && s >= 0 && s <= 1 && r >= 0 && r <= 1) {
        intersectPoint = line1P1 + (line1P2 - line1P1) * r;
        return true;
    }
    intersectPoint = Engine::Vector3Zero;
    return false;
}

bool MathUtils::RayToLineSegmentIntersection(const Vector3& rayP1, const Vector3& rayP2, const Vector3& lineP1,
                                             const Vector3& lineP2) {
    float r = 0;
    float s = 0;
    if (!LineToLineIntersection(rayP1, rayP2, lineP1, lineP2, r, s)) return false;
    // r has no upper limit because the ray runs on past rayP2. LAMBDA is a fraction of the
    // rayP1-rayP2 distance: with the points 10 apart, the first 0.0001 units are ignored.
    return s >= 0 && s <= 1 && r > LAMBDA;
}

void MathUtils::ClosestPointOnLine(const Vector3& point, const Vector3& lineP1, const Vector3& lineP2,
                                   Vector3& closestPoint) {
    float t = 0;
    ClosestPointOnLine(point, lineP1, lineP2, closestPoint, t);
}

void MathUtils::ClosestPointOnLine(const Vector3& point, const Vector3& lineP1, const Vector3& lineP2,
                                   Vector3& closestPoint, float& t) {
    // Ends less than 0.00001 apart count as one point, which keeps the division by Dot(d, d) away
    // from zero.
    if (Engine::SqrMagnitude(lineP2 - lineP1) < 1e-10f) {
        closestPoint = lineP1;
        t = 0;
        return;
    }
    const Vector3 d = lineP2 - lineP1;
    // For the segment (0,0,0)-(10,0,0) and the point (15,0,3) this is 150/100 = 1.5, clamped to 1,
    // so the closest point is lineP2.
    t = std::clamp(Engine::Dot(point - lineP1, d) / Engine::Dot(d, d), 0.0f, 1.0f);
    closestPoint = lineP1 + d * t;
}

bool MathUtils::ClosestPointOnLineToLine(const Vector3& line1P1, const Vector3& line1P2, const Vector3& line2P1,
                                         const Vector3& line2P2, Vector3& closestPoint) {
    float r = 0;
    float s = 0;
    if (LineToLineIntersection(line1P1, line1P2, line2P1, line2P2, r, s)) {
        // s is not checked, so the second line is unbounded; r = 1.5 gives line1P2 and still
        // returns true.
        closestPoint = line1P1 + (line1P2 - line1P1) * std::clamp(r, 0.0f, 1.0f);
        return true;
    }
    // A later pair replaces the choice only when strictly nearer, so ties keep the earlier pair.
    closestPoint = line1P1;
    // Squared distances are enough for comparing, and unlike the crossing test they include y.
    float best = Engine::SqrMagnitude(line1P1 - line2P1);
    const Vector3* pairs[][2] = {{&line1P1, &line2P2}, {&line1P2, &line2P1}, {&line1P2, &line2P2}};
    for (const auto& pair : pairs) {
        const float distance = Engine::SqrMagnitude(*pair[0] - *pair[1]);
        if (distance < best) {
            best = distance;
            closestPoint = *pair[0];
        }
    }
    return false;
}

}  // namespace Framework
