// The horizontal-plane intersections, closest points and the plain interpolation.
#include <gtest/gtest.h>

#include <numbers>

#include "framework/MathHelper.h"
#include "framework/MathUtils.h"

using Engine::Vector3;
using Framework::MathUtils;

namespace {

// Checks plane geometry and interpolation, largely through tables of labelled cases. The crossing
// tests work in x and z and leave height out, while the closest point on a single segment is found
// in full 3D. Results come back through reference parameters, which are often filled with
// impossible values first, so that a function that forgets to write them is caught. Vectors are
// compared part by part within 1e-5.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

}  // namespace

TEST(GeometryTest, SegmentIntersectionsInTheHorizontalPlane) {
    struct Case {
        const char* label;
        Vector3 a1, a2, b1, b2;
        bool hits;
        Vector3 point;
    };
    // In the first case the lines meet at x = 0, z = 0, halfway along a first segment that rises
    // from 0 to 2, so the height is 1 and the second segment's 5 is ignored. A shared end counts
    // as a hit.
    const Case cases[] = {
        {"crossing at different heights: the first segment's height",
         {-1, 0, 0},
         {1, 2, 0},
         {0, 5, -1},
         {0, 5, 1},
         true,
         {0, 1, 0}},
        {"touching at an end", {0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {1, 0, 1}, true, {1, 0, 0}},
        {"crossing only if extended", {0, 0, 0}, {1, 0, 0}, {2, 0, -1}, {2, 0, 1}, false, {0, 0, 0}},
        {"parallel", {0, 3, 0}, {1, 3, 1}, {0, 3, 1}, {1, 3, 2}, false, {0, 0, 0}},
        {"both along z", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, false, {0, 0, 0}},
        {"a point for a segment", {0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 0, 1}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A miss must overwrite this with the zero vector, not leave it as it was.
        Vector3 point(9, 9, 9);
        EXPECT_EQ(MathUtils::LineSegmentToLineSegmentIntersection(c.a1, c.a2, c.b1, c.b2, point), c.hits);
        ExpectNear(point, c.point);
    }
}

TEST(GeometryTest, LineIntersectionGivesTheParametersOnBothLines) {
    float r = -1;
    float s = -1;
    // The lines meet at (1, 0, 0): halfway from x = 0 to 2, and one quarter of the way from z = -1
    // to 3.
    EXPECT_TRUE(MathUtils::LineToLineIntersection({0, 0, 0}, {2, 0, 0}, {1, 0, -1}, {1, 0, 3}, r, s));
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(s, 0.25f);

    // Set back to -1 so that the zeros below can come from the failing call alone.
    r = s = -1;
    EXPECT_FALSE(MathUtils::LineToLineIntersection({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, -4}, r, s))
        << "both along z, in opposite senses: +infinity and -infinity differ, the determinant catches it";
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(s, 0.0f);
}

TEST(GeometryTest, RayCountsCrossingsBeyondItsStartOnly) {
    struct Case {
        const char* label;
        // The second point gives a direction and does not end the ray.
        Vector3 from, through;
        bool hits;
    };
    // The target stands at x = 3 and spans z from -1 to 1, so a ray running along z = 2 misses it.
    const Vector3 segmentA(3, 0, -1);
    const Vector3 segmentB(3, 0, 1);
    const Case cases[] = {
        {"crossing beyond its second point", {0, 0, 0}, {1, 0, 0}, true},
        {"crossing between its points", {0, 0, 0}, {5, 0, 0}, true},
        {"pointing away", {0, 0, 0}, {-1, 0, 0}, false},
        {"starting on the segment", {3, 0, 0}, {4, 0, 0}, false},
        {"passing beside the segment", {0, 0, 2}, {1, 0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MathUtils::RayToLineSegmentIntersection(c.from, c.through, segmentA, segmentB), c.hits);
    }
}

TEST(GeometryTest, ClosestPointOnASegment) {
    struct Case {
        const char* label;
        Vector3 point, p1, p2;
        Vector3 closest;
        // Fraction of the way from p1 to p2, held between 0 and 1. A point at x = 5 against a
        // segment of length 2 would give 2.5 and becomes 1; a zero-length segment gives 0.
        float t;
    };
    const Case cases[] = {
        {"beyond the second point", {5, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, 1},
        {"before the first point", {-5, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, 0},
        {"above the middle, in full 3D", {1, 3, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0.5f},
        {"zero length", {1, 1, 1}, {4, 4, 4}, {4, 4, 4}, {4, 4, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Vector3 closest;
        float t = -1;
        MathUtils::ClosestPointOnLine(c.point, c.p1, c.p2, closest, t);
        ExpectNear(closest, c.closest);
        EXPECT_FLOAT_EQ(t, c.t);
        // The overload without the fraction must agree with the full one.
        Vector3 withoutT;
        MathUtils::ClosestPointOnLine(c.point, c.p1, c.p2, withoutT);
        ExpectNear(withoutT, c.closest);
    }
}

TEST(GeometryTest, ClosestPointOfTheFirstSegmentToTheSecondLine) {
    struct Case {
        const char* label;
        Vector3 a1, a2, b1, b2;
        // Tells whether the endless lines cross, not whether they do so within the first segment:
        // the second case is true although the lines meet at x = 3, past the end at x = 1.
        bool crosses;
        Vector3 closest;
    };
    // For parallel lines the ends are compared in pairs. From (1, 0, 0) to (2, 0, 1) is the square
    // root of 2, from (0, 0, 0) it is the square root of 5, so the former wins. In the tie both
    // ends are equally far from (1, 0, 1) and the first is kept.
    const Case cases[] = {
        {"crossing inside", {0, 1, 0}, {4, 1, 0}, {1, 0, -1}, {1, 0, 1}, true, {1, 1, 0}},
        {"crossing beyond the first segment: clamped", {0, 0, 0}, {1, 0, 0}, {3, 0, -1}, {3, 0, 1}, true, {1, 0, 0}},
        {"parallel: the end nearest an end of the second",
         {0, 0, 0},
         {1, 0, 0},
         {2, 0, 1},
         {3, 0, 1},
         false,
         {1, 0, 0}},
        {"parallel with a tie: the earlier pair", {0, 0, 0}, {2, 0, 0}, {1, 0, 1}, {1, 0, 1}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Vector3 closest(9, 9, 9);
        EXPECT_EQ(MathUtils::ClosestPointOnLineToLine(c.a1, c.a2, c.b1, c.b2, closest), c.crosses);
        ExpectNear(closest, c.closest);
    }
}

TEST(GeometryTest, LerpExtrapolatesAndTheConstantsAreFloats) {
    // The factor is not clamped: 0 + 10 * 1.5 is 15 and 10 + 10 * -0.5 is 5. Clamping would give
    // 10 for both.
    EXPECT_FLOAT_EQ(MathHelper::Lerp(0, 10, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(MathHelper::Lerp(10, 20, -0.5f), 5.0f);
    // Compared exactly, so the constants must be the correctly rounded floats.
    EXPECT_EQ(MathHelper::Pi, std::numbers::pi_v<float>);
    EXPECT_EQ(MathHelper::HalfPi, static_cast<float>(std::numbers::pi / 2));
}
