// MathUtils: intersections of lines, segments and rays in the horizontal plane, and closest points on segments.
#pragma once

#include "engine/math/Math.h"

namespace Framework {

// The intersection tests use x and z only; the points they return lie on the first line in full 3D.
class MathUtils {
public:
    // How far past its start a ray must cross a segment for the crossing to count.
    static inline float LAMBDA = 0.00001f;

    // The lines through p1, p2 and through p3, p4 meet at p1 + r * (p2 - p1), which is p3 + s * (p4 - p3) in the
    // horizontal plane. False, with r and s 0, for parallel or degenerate lines.
    static bool LineToLineIntersection(const Engine::Vector3& p1, const Engine::Vector3& p2, const Engine::Vector3& p3,
                                       const Engine::Vector3& p4, float& r, float& s);
    // Ends included; the zero vector when the segments do not cross.
    static bool LineSegmentToLineSegmentIntersection(const Engine::Vector3& line1P1, const Engine::Vector3& line1P2,
                                                     const Engine::Vector3& line2P1, const Engine::Vector3& line2P2,
                                                     Engine::Vector3& intersectPoint);
    // The ray starts at rayP1 and runs through rayP2 and beyond; a crossing within LAMBDA of its start is missed.
    static bool RayToLineSegmentIntersection(const Engine::Vector3& rayP1, const Engine::Vector3& rayP2,
                                             const Engine::Vector3& lineP1, const Engine::Vector3& lineP2);
    // The closest point on the segment; t is its place along the segment, 0 to 1.
    static void ClosestPointOnLine(const Engine::Vector3& point, const Engine::Vector3& lineP1,
                                   const Engine::Vector3& lineP2, Engine::Vector3& closestPoint);
    static void ClosestPointOnLine(const Engine::Vector3& point, const Engine::Vector3& lineP1,
                                   const Engine::Vector3& lineP2, Engine::Vector3& closestPoint, float& t);
    // Where the first segment meets the second line, clamped to the first segment. For parallel or degenerate lines
    // it returns false and gives the end of the first segment nearest to an end of the second.
    static bool ClosestPointOnLineToLine(const Engine::Vector3& line1P1, const Engine::Vector3& line1P2,
                                         const Engine::Vector3& line2P1, const Engine::Vector3& line2P2,
                                         Engine::Vector3& closestPoint);
};

}  // namespace Framework
