// The math helpers against answers worked out by hand, at their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

#include "engine/math/Math.h"

namespace {

using Engine::Color;
using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;

// Absolute tolerance. Floats near 360 are about 3e-5 apart, so for results in degrees it leaves
// room for only a few rounding steps.
constexpr float Tolerance = 1e-4f;
// A quaternion stores the cosine and sine of half the turn, so a 90 degree turn about up is
// Quaternion(Half, 0, Half, 0), with w first. It is const rather than constexpr because std::sqrt
// is not portably a constant expression.
const float Half = std::sqrt(0.5f);  // cos 45 and sin 45

std::string Text(const Vector3& v) {
    return std::string("(").append(std::to_string(v.x)).append(", ").append(std::to_string(v.y)).append(", ")
        .append(std::to_string(v.z)).append(")");
}

// The trace prints both whole vectors when a check fails, since EXPECT_NEAR alone reports a single
// component. A NaN component fails too, because no comparison with NaN holds.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = Tolerance) {
    SCOPED_TRACE("actual " + Text(actual) + ", expected " + Text(expected));
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const Vector2& actual, const Vector2& expected, float tolerance = Tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Rejects infinities as well as NaN in all four components.
void ExpectFinite(const Quaternion& q) {
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
}

// q and -q are the same rotation: compare against whichever sign of expected is closer.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, float tolerance = Tolerance) {
    ExpectFinite(actual);
    // With expected (1, 0, 0, 0) and actual (-1, 0, 0, 0) the dot product is -1, so expected is
    // negated and the two match. A zero dot product takes the positive sign.
    const float sign = Engine::Dot(actual, expected) >= 0.0f ? 1.0f : -1.0f;
    EXPECT_NEAR(actual.w, sign * expected.w, tolerance);
    EXPECT_NEAR(actual.x, sign * expected.x, tolerance);
    EXPECT_NEAR(actual.y, sign * expected.y, tolerance);
    EXPECT_NEAR(actual.z, sign * expected.z, tolerance);
    // Callers rely on rotations being unit quaternions, so a result that has drifted in length
    // fails here even when its direction is right.
    EXPECT_NEAR(glm::length(actual), 1.0f, tolerance);
}

// Euler angles read back in [0, 360) and equal expected modulo 360.
void ExpectEulerNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    SCOPED_TRACE("actual " + Text(actual) + ", expected " + Text(expected));
    for (int i = 0; i < 3; ++i) {
        // The range needs its own check: DeltaAngle below treats 0 and 360 as equal, so it would
        // let an unwrapped 360 or -90 through.
        EXPECT_GE(actual[i], 0.0f);
        EXPECT_LT(actual[i], 360.0f);
        // Comparing through DeltaAngle lets 359.9999 pass for an expected 0, where a plain
        // difference would be almost 360. Only the three angles are compared, so a different
        // triple for the same orientation fails.
        EXPECT_NEAR(Engine::DeltaAngle(expected[i], actual[i]), 0.0f, tolerance);
    }
}

// Constants

static_assert(Engine::Vector3Up.y == 1.0f && Engine::Vector3Forward.z == 1.0f && Engine::Vector3Right.x == 1.0f);
// These checks run while compiling, so they also require Clamp and Sign to stay usable in constant
// expressions.
static_assert(Engine::QuaternionIdentity.w == 1.0f);
static_assert(Engine::Clamp(5, 0, 3) == 3);
static_assert(std::is_same_v<decltype(Engine::Clamp(5, 0, 3)), int>);
// The value's type decides the result type. If the int limits decided it instead, 0.5f would be
// truncated to 0.
static_assert(std::is_same_v<decltype(Engine::Clamp(0.5f, 0, 1)), float>);
static_assert(Engine::Sign(0.0f) == 1.0f);

TEST(MathConstants, AnglesAndEpsilon) {
    // Neighbouring floats near pi are about 2.4e-7 apart, so a tolerance of 1e-7 accepts only the
    // float nearest to pi.
    EXPECT_NEAR(Engine::Pi, 3.14159265f, 1e-7f);
    EXPECT_NEAR(180.0f * Engine::Deg2Rad, Engine::Pi, 1e-6f);
    EXPECT_NEAR(Engine::Pi * Engine::Rad2Deg, 180.0f, 1e-4f);
    EXPECT_GT(Engine::Epsilon, 0.0f);
    // Only the smallest subnormal float halves to zero; twice that value would still halve to
    // something positive. Epsilon is therefore far too small to serve as a comparison tolerance.
    EXPECT_EQ(Engine::Epsilon / 2.0f, 0.0f);  // nothing positive lies below it
    EXPECT_TRUE(std::isinf(Engine::Infinity));
}

// Pins the handedness that the expected values further down depend on: +Z crossed with +X gives
// +Y, a positive turn about up takes forward to right, a positive turn about right takes forward
// down, and one about forward takes right up.
TEST(MathConstants, FrameOfReference) {
    ExpectNear(Engine::Cross(Engine::Vector3Forward, Engine::Vector3Right), Engine::Vector3Up);
    ExpectNear(Engine::AngleAxis(90.0f, Engine::Vector3Up) * Engine::Vector3Forward, Engine::Vector3Right);
    ExpectNear(Engine::AngleAxis(90.0f, Engine::Vector3Right) * Engine::Vector3Forward, Engine::Vector3Down);
    ExpectNear(Engine::AngleAxis(90.0f, Engine::Vector3Forward) * Engine::Vector3Right, Engine::Vector3Up);
}

// Scalars

TEST(MathScalar, ClampAndSign) {
    struct Case {
        float value, min, max, expected;
    };
    // The fourth case has equal limits, a range holding a single value, which must still be
    // accepted.
    const Case cases[] = {{5, 0, 3, 3}, {-1, 0, 3, 0}, {2, 0, 3, 2}, {0, 0, 0, 0}, {-0.5f, -1, 1, -0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Engine::Clamp(c.value, c.min, c.max), c.expected);
    }
    EXPECT_EQ(Engine::Clamp01(-1.0f), 0.0f);
    EXPECT_EQ(Engine::Clamp01(0.25f), 0.25f);
    EXPECT_EQ(Engine::Clamp01(2.0f), 1.0f);

    EXPECT_EQ(Engine::Sign(0.0f), 1.0f);
    // Negative zero compares equal to zero and so counts as positive. An implementation that read
    // the sign bit would return -1 here.
    EXPECT_EQ(Engine::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Engine::Sign(2.0f), 1.0f);
    EXPECT_EQ(Engine::Sign(-3.0f), -1.0f);
}

TEST(MathScalar, Approximately) {
    // 1e-7 is a little under one float step at 1, so the sum rounds to the very next float.
    EXPECT_TRUE(Engine::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Engine::Approximately(0.0f, 0.0f));
    // Half a unit at a million is a relative difference of 5e-7, although it is far larger in
    // absolute terms than the 0.001 rejected on the next line.
    EXPECT_TRUE(Engine::Approximately(1e6f, 1e6f + 0.5f));  // relative
    EXPECT_FALSE(Engine::Approximately(1.0f, 1.001f));
    // Near zero a relative tolerance shrinks to almost nothing, so even 1e-10 counts as different
    // from 0. Code that asks whether something is nearly zero needs its own threshold.
    EXPECT_FALSE(Engine::Approximately(0.0f, 1e-10f));
}

TEST(MathScalar, LerpAndInverseLerp) {
    struct Case {
        float a, b, t, clamped, unclamped;
    };
    // Each row gives both answers for one t. At t = 2 from 0 to 10 the clamped form stops at 10
    // and the unclamped one goes on to 20. Descending ranges work alike: 10 + (0 - 10) * 0.25 =
    // 7.5.
    const Case cases[] = {
        {0, 10, 0.5f, 5, 5}, {0, 10, 0, 0, 0},           {0, 10, 1, 10, 10}, {0, 10, 2, 10, 20},
        {0, 10, -1, 0, -10}, {10, 0, 0.25f, 7.5f, 7.5f}, {3, 3, 0.5f, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
        EXPECT_NEAR(Engine::Lerp(c.a, c.b, c.t), c.clamped, Tolerance);
        EXPECT_NEAR(Engine::LerpUnclamped(c.a, c.b, c.t), c.unclamped, Tolerance);
    }

    struct InverseCase {
        float a, b, value, expected;
    };
    // For the descending range, (2.5 - 10) / (0 - 10) = 0.75. When both ends are equal the
    // quotient would divide by zero, so the answer is 0 whatever the value, as the last two rows
    // show.
    const InverseCase inverseCases[] = {
        {0, 10, 5, 0.5f}, {0, 10, -5, 0}, {0, 10, 15, 1}, {10, 0, 2.5f, 0.75f}, {3, 3, 3, 0}, {3, 3, 7, 0},
    };
    for (const InverseCase& c : inverseCases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.value);
        EXPECT_NEAR(Engine::InverseLerp(c.a, c.b, c.value), c.expected, Tolerance);
    }
}

TEST(MathScalar, RepeatWithNegatives) {
    struct Case {
        float t, length, expected;
    };
    // The result lies in [0, length), unlike std::fmod, which keeps the sign of t: -1 over 3 gives
    // 2, not -1. An exact multiple gives 0 rather than length. A zero or negative length gives 0
    // instead of a division by zero.
    const Case cases[] = {
        {5, 3, 2},       {-1, 3, 2},     {-3, 3, 0},      {-4, 3, 2},       {3, 3, 0}, {0, 3, 0},
        {7.5f, 2.5f, 0}, {370, 360, 10}, {-10, 360, 350}, {-370, 360, 350}, {1, 0, 0}, {1, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " " << c.length);
        EXPECT_NEAR(Engine::Repeat(c.t, c.length), c.expected, Tolerance);
    }
}

TEST(MathScalar, PingPongWithNegatives) {
    struct Case {
        float t, length, expected;
    };
    // The wave has a period of twice the length and is mirrored about 0. With length 3, t = 4 is
    // on the way back, at 6 - 4 = 2, and -4 gives the same 2. A zero length gives 0.
    const Case cases[] = {
        {0, 3, 0}, {1, 3, 1},  {3, 3, 3},  {4, 3, 2},  {6, 3, 0},
        {7, 3, 1}, {-1, 3, 1}, {-4, 3, 2}, {-6, 3, 0}, {2.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " " << c.length);
        EXPECT_NEAR(Engine::PingPong(c.t, c.length), c.expected, Tolerance);
    }
}

TEST(MathScalar, DeltaAngle) {
    struct Case {
        float current, target, expected;
    };
    // The result lies in (-180, 180]. From 350 to 10 the raw difference of -340 becomes 20, and
    // 181 becomes -179. An exact half turn comes out as +180 from either side, so 0 to -180 also
    // gives 180.
    const Case cases[] = {
        {0, 90, 90},   {90, 0, -90}, {350, 10, 20},    {10, 350, -20}, {0, 180, 180},  {0, -180, 180},
        {0, 540, 180}, {1080, 0, 0}, {-170, 170, -20}, {45, 45, 0},    {0, 181, -179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_NEAR(Engine::DeltaAngle(c.current, c.target), c.expected, Tolerance);
    }
}

TEST(MathScalar, LerpAngleGoesTheShortWay) {
    struct Case {
        float a, b, t, expected;
    };
    // The result is not wrapped: 350 toward 10 is 350 + 20 * t, which reaches 360 halfway and 370
    // at the end. From 0 to 190 the short way is -170, hence -85 at half. Callers that need [0,
    // 360) must wrap it themselves.
    const Case cases[] = {
        {350, 10, 0.5f, 360}, {350, 10, 0.25f, 355}, {350, 10, 1, 370}, {350, 10, 2, 370},  // t clamped
        {10, 350, 0.5f, 0},   {0, 190, 0.5f, -85},   {0, 90, 0.5f, 45}, {0, 180, 0.5f, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " at " << c.t);
        EXPECT_NEAR(Engine::LerpAngle(c.a, c.b, c.t), c.expected, Tolerance);
    }
}

TEST(MathScalar, MoveTowardsNeverOvershoots) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // When the step covers the remaining distance the target is returned, as with 20 against a
    // distance of 10. A negative step is not clamped.
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7},  {10, 0, 30, 0},
        {5, 5, 1, 5},  {0, 10, 10, 10}, {0, 1, -1, -1},  // a negative step moves away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_NEAR(Engine::MoveTowards(c.current, c.target, c.maxDelta), c.expected, Tolerance);
    }
    float value = 0.0f;
    for (int i = 0; i < 5; ++i)
        value = Engine::MoveTowards(value, 1.0f, 0.3f);
    // Three steps reach about 0.9, the fourth lands and the fifth must stay put. The comparison is
    // exact, so arrival has to yield the target itself and not a sum that is merely close; loops
    // waiting for equality depend on this.
    EXPECT_EQ(value, 1.0f);
}

TEST(MathScalar, MoveTowardsAngle) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // Out of reach, the angle moves the short way without wrapping: 0 toward 270 by 45 gives -45.
    // Within reach it returns the target as given, so 350 toward 10 by 30 gives 10, where
    // LerpAngle would end at 370.
    const Case cases[] = {
        {350, 10, 5, 355}, {350, 10, 30, 10}, {10, 350, 5, 5}, {0, 90, 100, 90}, {0, 270, 45, -45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_NEAR(Engine::MoveTowardsAngle(c.current, c.target, c.maxDelta), c.expected, Tolerance);
    }
}

TEST(MathScalar, SmoothDampStepConvergesWithoutOvershoot) {
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = value;
    // 600 frames at 1/60 of a second simulate ten seconds, long enough for both the value and the
    // velocity to settle.
    for (int frame = 1; frame <= 600; ++frame) {
        // The velocity belongs to the caller and carries the motion's state from one call to the
        // next, so each smoothed value needs its own variable, kept between frames.
        value = Engine::SmoothDamp(value, 10.0f, velocity, 0.3f, 1.0f / 60.0f);
        // ASSERT ends the test at the first bad frame, which would otherwise be followed by
        // hundreds of repeated failures. Comparing with the previous value also rules out any
        // swing backwards.
        ASSERT_LE(value, 10.0f) << "frame " << frame;
        ASSERT_GE(value, previous) << "frame " << frame;
        previous = value;
        if (frame == 60) {
            // With a rate of 2 / 0.3 = 6.67, the remaining distance after one second is 10 * (1 +
            // 6.67) * exp(-6.67), about 0.1.
            EXPECT_GT(value, 9.5f);  // about 9.90 after a second for a critically damped spring
        }
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-3f);
}

TEST(MathScalar, SmoothDampEdges) {
    // A step far longer than smoothTime lands close to the target, never past it.
    float velocity = 0.0f;
    // The step is ten times smoothTime, as after a long stall. A naive integration step of this
    // size would shoot far past the target.
    const float landed = Engine::SmoothDamp(0.0f, 10.0f, velocity, 0.1f, 1.0f);
    EXPECT_GT(landed, 9.8f);
    EXPECT_LE(landed, 10.0f);

    // A zero step changes nothing and gives no NaN, even on the target.
    velocity = 2.0f;
    // Compared exactly, since a paused frame must not disturb the motion. Working out a velocity
    // as movement divided by time would give 0 / 0 here.
    EXPECT_EQ(Engine::SmoothDamp(3.0f, 10.0f, velocity, 0.3f, 0.0f), 3.0f);
    EXPECT_EQ(velocity, 2.0f);
    velocity = 0.0f;
    EXPECT_EQ(Engine::SmoothDamp(10.0f, 10.0f, velocity, 0.3f, 0.0f), 10.0f);
    EXPECT_FALSE(std::isnan(velocity));

    // A zero smoothTime is taken as a tiny one.
    velocity = 0.0f;
    // Dividing by the smoothing time as given would produce infinity or NaN, so this case must
    // still arrive within one frame.
    EXPECT_NEAR(Engine::SmoothDamp(0.0f, 1.0f, velocity, 0.0f, 1.0f / 60.0f), 1.0f, 1e-3f);

    // maxSpeed caps the speed: 10 seconds at 1 unit per second cover at most 10 units (a little less at this
    // coarse step, whose steady speed is about 0.91).
    float value = 0.0f;
    velocity = 0.0f;
    for (int i = 0; i < 100; ++i) {
        const float next = Engine::SmoothDamp(value, 100.0f, velocity, 0.5f, 0.1f, 1.0f);
        // Each step is limited to 1 unit per second * 0.1 seconds = 0.1 units. Checking single
        // steps catches a burst of speed that the total after the loop could hide.
        ASSERT_LE(next - value, 0.1f + 1e-4f) << "step " << i;
        value = next;
    }
    EXPECT_GT(value, 8.5f);
    EXPECT_LE(value, 10.0f);
}

// Vectors

TEST(MathVector, NormalizeAndClampMagnitude) {
    ExpectNear(Engine::Normalize(Vector3(0, 3, 4)), Vector3(0, 0.6f, 0.8f));
    ExpectNear(Engine::Normalize(Engine::Vector3Zero), Engine::Vector3Zero);
    // Vectors this short count as having no direction and normalize to zero, not to unit length.
    // Callers must therefore expect a result of length 0 as well as 1.
    ExpectNear(Engine::Normalize(Vector3(1e-6f, 0, 0)), Engine::Vector3Zero);
    ExpectNear(Engine::Normalize(Vector2(3, 4)), Vector2(0.6f, 0.8f));
    ExpectNear(Engine::Normalize(Engine::Vector2Zero), Engine::Vector2Zero);

    // The length 5 is cut to 2.5, so every component is halved and the direction stays. A vector
    // already shorter than the limit, as on the next line, is left alone rather than stretched.
    ExpectNear(Engine::ClampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0));
    ExpectNear(Engine::ClampMagnitude(Vector3(3, 4, 0), 10.0f), Vector3(3, 4, 0));
    ExpectNear(Engine::ClampMagnitude(Engine::Vector3Zero, 1.0f), Engine::Vector3Zero);
    ExpectNear(Engine::ClampMagnitude(Vector2(0, -4), 1.0f), Vector2(0, -1));

    EXPECT_NEAR(Engine::Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f, Tolerance);
    EXPECT_NEAR(Engine::SqrMagnitude(Vector3(1, 2, 2)), 9.0f, Tolerance);
}

TEST(MathVector, LerpClampsAndColors) {
    ExpectNear(Engine::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 6), 0.5f), Vector3(1, 2, 3));
    ExpectNear(Engine::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 6), 2.0f), Vector3(2, 4, 6));
    ExpectNear(Engine::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 6), -1.0f), Vector3(0, 0, 0));
    ExpectNear(Engine::LerpUnclamped(Vector3(0, 0, 0), Vector3(2, 4, 6), 2.0f), Vector3(4, 8, 12));
    ExpectNear(Engine::Lerp(Vector2(0, 0), Vector2(2, 4), 0.25f), Vector2(0.5f, 1));

    // Alpha is interpolated like the other channels; it stays 1 here because both ends are opaque.
    const Color mid = Engine::Lerp(Engine::ColorBlack, Engine::ColorWhite, 0.5f);
    EXPECT_NEAR(mid.r, 0.5f, Tolerance);
    EXPECT_NEAR(mid.a, 1.0f, Tolerance);
    // The factor 3 is clamped to 1, giving the end colour exactly. Without the clamp the channels
    // would run below zero.
    const Color faded = Engine::Lerp(Engine::ColorRed, Engine::ColorClear, 3.0f);
    EXPECT_NEAR(faded.r, 0.0f, Tolerance);
    EXPECT_NEAR(faded.a, 0.0f, Tolerance);
}

TEST(MathVector, MoveTowardsNeverOvershoots) {
    // The distance is 5, so a step of 1 covers a fifth of each component's difference, giving
    // (0.6, 0.8, 0).
    ExpectNear(Engine::MoveTowards(Vector3(0, 0, 0), Vector3(3, 4, 0), 1.0f), Vector3(0.6f, 0.8f, 0));
    ExpectNear(Engine::MoveTowards(Vector3(0, 0, 0), Vector3(3, 4, 0), 10.0f), Vector3(3, 4, 0));
    // With no distance left there is no direction to divide out, and the position must come back
    // without NaN.
    ExpectNear(Engine::MoveTowards(Vector3(1, 1, 1), Vector3(1, 1, 1), 1.0f), Vector3(1, 1, 1));
    ExpectNear(Engine::MoveTowards(Vector3(0, 0, 0), Vector3(0, 0, 2), -1.0f), Vector3(0, 0, -1));

    Vector3 position(0, 0, 0);
    // Five unit steps nominally cover the distance of 5, but rounding may leave a sliver, which
    // the sixth step absorbs. The check after the loop is exact, so the target itself must be
    // returned.
    for (int i = 0; i < 6; ++i)
        position = Engine::MoveTowards(position, Vector3(3, 4, 0), 1.0f);
    EXPECT_EQ(position, Vector3(3, 4, 0));
}

TEST(MathVector, SmoothDampStepConvergesWithoutOvershoot) {
    const Vector3 target(10, 0, -5);
    Vector3 position(0, 0, 0);
    Vector3 velocity(0, 0, 0);
    for (int frame = 1; frame <= 600; ++frame) {
        position = Engine::SmoothDamp(position, target, velocity, 0.3f, 1.0f / 60.0f);
        // Overshoot is measured along the line to the target, because one axis runs toward a
        // negative value and a per-component upper bound would not fit it. The small margin allows
        // for rounding in the dot product and the lengths.
        ASSERT_LE(Engine::Dot(position - Vector3(0, 0, 0), Engine::Normalize(target)),
                  Engine::Magnitude(target) + 1e-4f)
            << "frame " << frame;
    }
    ExpectNear(position, target, 1e-3f);
    ExpectNear(velocity, Engine::Vector3Zero, 1e-3f);

    velocity = Engine::Vector3Zero;
    const Vector3 landed = Engine::SmoothDamp(Vector3(0, 0, 0), target, velocity, 0.1f, 1.0f);
    // The same bound as in the scalar test, 9.8 out of 10, expressed as a share of the distance.
    EXPECT_GT(Engine::Dot(landed, Engine::Normalize(target)), 0.98f * Engine::Magnitude(target));
    EXPECT_LE(Engine::Dot(landed, Engine::Normalize(target)), Engine::Magnitude(target) + 1e-4f);
    velocity = Vector3(1, 2, 3);
    // Already on the target and with no time passing, both the position and a non-zero velocity
    // must survive unchanged.
    ExpectNear(Engine::SmoothDamp(target, target, velocity, 0.3f, 0.0f), target);
    ExpectNear(velocity, Vector3(1, 2, 3));

    // maxSpeed limits the length of the change, not each axis.
    position = Engine::Vector3Zero;
    velocity = Engine::Vector3Zero;
    for (int i = 0; i < 100; ++i)
        position = Engine::SmoothDamp(position, Vector3(300, 400, 0), velocity, 0.5f, 0.1f, 1.0f);
    // A limit applied to each axis would let the diagonal move up to about 1.41 units per second,
    // covering as much as 14 units, and would bend the path away from the 3 to 4 direction checked
    // below.
    EXPECT_LE(Engine::Magnitude(position), 10.0f);
    EXPECT_GT(Engine::Magnitude(position), 8.5f);
    ExpectNear(Engine::Normalize(position), Vector3(0.6f, 0.8f, 0));
}

TEST(MathVector, ProjectAndReflect) {
    ExpectNear(Engine::ProjectOnPlane(Vector3(1, 2, 3), Engine::Vector3Up), Vector3(1, 0, 3));
    // The normal need not have unit length, since its squared length is divided out: (10 / 25) *
    // (0, 5, 0) = (0, 2, 0) is removed.
    ExpectNear(Engine::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(1, 0, 3));
    // A zero normal defines no plane, so the vector comes back whole. Project gives zero for the
    // same input, and thus the two parts still add up to the original vector.
    ExpectNear(Engine::ProjectOnPlane(Vector3(1, 2, 3), Engine::Vector3Zero), Vector3(1, 2, 3));
    ExpectNear(Engine::Project(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(0, 2, 0));
    ExpectNear(Engine::Project(Vector3(1, 1, 0), Vector3(1, -1, 0)), Engine::Vector3Zero);
    ExpectNear(Engine::Project(Vector3(1, 2, 3), Engine::Vector3Zero), Engine::Vector3Zero);
    // Twice the part along the normal is removed: the dot product is -1, so (1, -1, 0) + 2 * (0,
    // 1, 0) = (1, 1, 0). Both normals used here have unit length.
    ExpectNear(Engine::Reflect(Vector3(1, -1, 0), Engine::Vector3Up), Vector3(1, 1, 0));
    ExpectNear(Engine::Reflect(Vector3(0, 0, 2), Engine::Vector3Back), Vector3(0, 0, -2));
}

TEST(MathVector, AngleAndSignedAngle) {
    struct Case {
        Vector3 from, to;
        float expected;
    };
    // Lengths do not matter, and a zero vector gives 0 instead of NaN. For the 0.001 case the
    // cosine is about 1 - 5e-7, only some eight float steps below 1, so an angle taken from the
    // cosine alone would be too coarse for this tolerance.
    const Case cases[] = {
        {Engine::Vector3Right, Engine::Vector3Up, 90},
        {Engine::Vector3Right, Engine::Vector3Left, 180},
        {Engine::Vector3Right, Engine::Vector3Right, 0},
        {Engine::Vector3Right, Vector3(1, 1, 0), 45},
        {Vector3(5, 0, 0), Vector3(0, 0, 2), 90},
        {Vector3(1, 0, 0), Vector3(1, 0.001f, 0), 0.0572958f},  // small angles keep their precision
        {Engine::Vector3Zero, Engine::Vector3Right, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.from) + " to " + Text(c.to));
        EXPECT_NEAR(Engine::Angle(c.from, c.to), c.expected, Tolerance);
    }
    // The axis only decides the sign, which agrees with AngleAxis: about up, forward to right is
    // positive. Swapping the vectors or flipping the axis negates the result.
    EXPECT_NEAR(Engine::SignedAngle(Engine::Vector3Forward, Engine::Vector3Right, Engine::Vector3Up), 90.0f, Tolerance);
    EXPECT_NEAR(Engine::SignedAngle(Engine::Vector3Right, Engine::Vector3Forward, Engine::Vector3Up), -90.0f,
                Tolerance);
    EXPECT_NEAR(Engine::SignedAngle(Engine::Vector3Forward, Engine::Vector3Right, Engine::Vector3Down), -90.0f,
                Tolerance);
}

TEST(MathVector, RotateTowards) {
    const float c = Half;
    // The vector overload takes its angle in radians, while the quaternion overload takes degrees.
    // Direction and length move separately: an eighth of a turn, and from length 2 to 3 out of 4.
    ExpectNear(Engine::RotateTowards(Vector3(2, 0, 0), Vector3(0, 0, 4), Engine::Pi / 4, 1.0f),
               Vector3(3 * c, 0, 3 * c));
    ExpectNear(Engine::RotateTowards(Vector3(1, 0, 0), Vector3(0, 0, 1), 10.0f, 10.0f), Vector3(0, 0, 1));
    // The turn is completed but the length may grow by only 1, so the result stops at 2 instead of
    // 3.
    ExpectNear(Engine::RotateTowards(Vector3(1, 0, 0), Vector3(0, 0, 3), 10.0f, 1.0f), Vector3(0, 0, 2));
    // A zero vector has no direction to turn from, so it takes the target's direction at once and
    // grows to length 1.
    ExpectNear(Engine::RotateTowards(Engine::Vector3Zero, Vector3(0, 0, 3), 1.0f, 1.0f), Vector3(0, 0, 1));

    // Opposite directions turn about the perpendicular closest to up, without NaN.
    const Vector3 turned = Engine::RotateTowards(Vector3(1, 0, 0), Vector3(-1, 0, 0), Engine::Pi / 2, 0.0f);
    // A quarter turn about up takes +X to -Z. The allowed length change is 0, so the vector must
    // stay at unit length throughout the turn.
    ExpectNear(turned, Vector3(0, 0, -1));
}

// Rotations

TEST(MathRotation, AngleAxisAndInverse) {
    // The axis is normalized first; used at length 5 it would give a quaternion that is not a
    // rotation.
    ExpectNear(Engine::AngleAxis(90.0f, Vector3(0, 5, 0)) * Engine::Vector3Forward, Engine::Vector3Right);
    ExpectNear(Engine::AngleAxis(-90.0f, Engine::Vector3Up) * Engine::Vector3Forward, Engine::Vector3Left);
    // A zero axis cannot be normalized, so the answer is no rotation, whatever the angle.
    ExpectSameRotation(Engine::AngleAxis(45.0f, Engine::Vector3Zero), Engine::QuaternionIdentity);
    ExpectSameRotation(Engine::AngleAxis(90.0f, Engine::Vector3Up), Quaternion(Half, 0, Half, 0));

    const Quaternion q = Engine::Euler(10, 20, 30);
    const Vector3 v(1, 2, 3);
    ExpectNear(Engine::Inverse(q) * (q * v), v);
    // A zero quaternion has no length to divide by and falls back to the identity, unlike a zero
    // vector, which stays zero.
    ExpectSameRotation(Engine::Normalize(Quaternion(0, 0, 0, 0)), Engine::QuaternionIdentity);
    ExpectSameRotation(Engine::Normalize(Quaternion(2, 0, 2, 0)), Quaternion(Half, 0, Half, 0));
}

TEST(MathRotation, LookRotation) {
    // The height 1 over the length sqrt(3) is the sine of the pitch, about 35.26 degrees. The
    // corner case negates it because a positive pitch looks down.
    const float sinPitch = 1.0f / std::sqrt(3.0f);  // of (1, 1, 1)
    struct Case {
        const char* name;
        Vector3 forward, up;
        Quaternion expected;
    };
    // When forward is parallel to up, or up is zero, the up vector cannot fix the roll, so a
    // fallback has to choose it. The expected values pin that choice: looking straight up or down
    // is a pure pitch, and looking right matches the result for the ordinary up. A zero forward
    // gives the identity.
    const Case cases[] = {
        {"forward", Engine::Vector3Forward, Engine::Vector3Up, Engine::QuaternionIdentity},
        {"right", Engine::Vector3Right, Engine::Vector3Up, Quaternion(Half, 0, Half, 0)},
        {"back", Engine::Vector3Back, Engine::Vector3Up, Quaternion(0, 0, 1, 0)},
        {"long vectors", Vector3(0, 0, 5), Vector3(0, 3, 0), Engine::QuaternionIdentity},
        {"diagonal in the ground", Vector3(1, 0, 1), Engine::Vector3Up, Engine::Euler(0, 45, 0)},
        {"diagonal up", Vector3(0, 1, 1), Engine::Vector3Up, Engine::Euler(-45, 0, 0)},
        {"corner", Vector3(1, 1, 1), Engine::Vector3Up, Engine::Euler(-std::asin(sinPitch) * Engine::Rad2Deg, 45, 0)},
        {"up, parallel to up", Engine::Vector3Up, Engine::Vector3Up, Quaternion(Half, -Half, 0, 0)},
        {"down, parallel to up", Engine::Vector3Down, Engine::Vector3Up, Quaternion(Half, Half, 0, 0)},
        {"parallel to a custom up", Engine::Vector3Right, Vector3(2, 0, 0), Quaternion(Half, 0, Half, 0)},
        {"zero up", Engine::Vector3Right, Engine::Vector3Zero, Quaternion(Half, 0, Half, 0)},
        {"zero forward", Engine::Vector3Zero, Engine::Vector3Up, Engine::QuaternionIdentity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = Engine::LookRotation(c.forward, c.up);
        ExpectSameRotation(q, c.expected);
        // Skipped for a zero forward, since the identity still turns +Z into +Z while the
        // normalized zero vector stays zero.
        if (Engine::Magnitude(c.forward) > 0.0f) ExpectNear(q * Engine::Vector3Forward, Engine::Normalize(c.forward));
    }

    // A custom up: +Z looks along +X, +Y goes to +Z.
    const Quaternion sideways = Engine::LookRotation(Engine::Vector3Right, Engine::Vector3Forward);
    // Two perpendicular axes fix a rotation completely, so checking where forward and up go is
    // enough.
    ExpectNear(sideways * Engine::Vector3Forward, Engine::Vector3Right);
    ExpectNear(sideways * Engine::Vector3Up, Engine::Vector3Forward);
    // Looking up is a pitch of -90, which reads back as 270. The call also covers the default up
    // vector, here parallel to forward.
    ExpectEulerNear(Engine::EulerAngles(Engine::LookRotation(Engine::Vector3Up)), Vector3(270, 0, 0));
}

TEST(MathRotation, FromToRotation) {
    struct Case {
        Vector3 from, to;
    };
    // The inputs need not have unit length. The two opposite pairs are the hard ones, as their
    // cross product is zero and supplies no axis.
    const Case cases[] = {
        {Engine::Vector3Right, Engine::Vector3Up},     {Engine::Vector3Right, Engine::Vector3Forward},
        {Vector3(2, 0, 0), Vector3(0, 0, 7)},          {Vector3(1, 2, 3), Vector3(-3, 1, 0.5f)},
        {Engine::Vector3Forward, Engine::Vector3Back}, {Engine::Vector3Up, Engine::Vector3Down},
        {Engine::Vector3Right, Engine::Vector3Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.from) + " to " + Text(c.to));
        const Quaternion q = Engine::FromToRotation(c.from, c.to);
        ExpectFinite(q);
        ExpectNear(q * Engine::Normalize(c.from), Engine::Normalize(c.to));
        // Many rotations carry one direction onto another, for instance with an added twist about
        // the target. Requiring the turn to equal the angle between the vectors accepts only the
        // shortest.
        EXPECT_NEAR(Engine::Angle(Engine::QuaternionIdentity, q), Engine::Angle(c.from, c.to), 1e-3f);
    }
    // Turning around from forward happens about up; from up, about right.
    ExpectSameRotation(Engine::FromToRotation(Engine::Vector3Forward, Engine::Vector3Back), Quaternion(0, 0, 1, 0));
    // With w = 0 this is a half turn about x.
    ExpectSameRotation(Engine::FromToRotation(Engine::Vector3Up, Engine::Vector3Down), Quaternion(0, 1, 0, 0));
    ExpectSameRotation(Engine::FromToRotation(Engine::Vector3Zero, Engine::Vector3Up), Engine::QuaternionIdentity);
    ExpectSameRotation(Engine::FromToRotation(Engine::Vector3Right, Vector3(3, 0, 0)), Engine::QuaternionIdentity);
}

TEST(MathRotation, AngleBetweenQuaternions) {
    const Quaternion q = Engine::Euler(10, 20, 30);
    struct Case {
        const char* name;
        Quaternion a, b;
        float expected;
    };
    // q and -q must give 0, where doubling the arccosine of the raw dot product would give 360. In
    // the small case the cosine of the half angle is only about 1e-7 below 1, less than two float
    // steps, so the arccosine would be too coarse there.
    const Case cases[] = {
        {"same", Engine::QuaternionIdentity, Engine::QuaternionIdentity, 0},
        {"quarter turn", Engine::QuaternionIdentity, Engine::AngleAxis(90, Engine::Vector3Right), 90},
        {"q and -q", q, -q, 0},
        {"across 180", Engine::AngleAxis(170, Engine::Vector3Up), Engine::AngleAxis(-170, Engine::Vector3Up), 20},
        {"half turn", Engine::QuaternionIdentity, Engine::AngleAxis(180, Engine::Vector3Forward), 180},
        {"across 0 in Euler", Engine::Euler(0, 10, 0), Engine::Euler(0, 350, 0), 20},
        {"small", Engine::QuaternionIdentity, Engine::AngleAxis(0.05f, Engine::Vector3Up), 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Engine::Angle(c.a, c.b), c.expected, 1e-3f);
        // The angle is unsigned, so swapping the arguments must not change it.
        EXPECT_NEAR(Engine::Angle(c.b, c.a), c.expected, 1e-3f);
    }
}

TEST(MathRotation, Slerp) {
    const Quaternion a = Engine::QuaternionIdentity;
    const Quaternion b = Engine::AngleAxis(90, Engine::Vector3Up);
    struct Case {
        float t, clampedDegrees, unclampedDegrees;
    };
    // The unclamped form keeps turning at the same rate beyond both ends: t = 1.5 gives 135
    // degrees and t = -0.5 gives -45.
    const Case cases[] = {
        {0, 0, 0}, {0.5f, 45, 45}, {1, 90, 90}, {1.5f, 90, 135}, {-0.5f, 0, -45}, {0.25f, 22.5f, 22.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectSameRotation(Engine::Slerp(a, b, c.t), Engine::AngleAxis(c.clampedDegrees, Engine::Vector3Up));
        ExpectSameRotation(Engine::SlerpUnclamped(a, b, c.t), Engine::AngleAxis(c.unclampedDegrees, Engine::Vector3Up));
    }
    // The short way round, whatever the signs.
    ExpectSameRotation(Engine::Slerp(a, -b, 0.5f), Engine::AngleAxis(45, Engine::Vector3Up));
    // The path crosses 180 over 20 degrees instead of going back through 0 over 340.
    ExpectSameRotation(
        Engine::Slerp(Engine::AngleAxis(170, Engine::Vector3Up), Engine::AngleAxis(-170, Engine::Vector3Up), 0.5f),
        Engine::AngleAxis(180, Engine::Vector3Up));
    // Between equal rotations the usual formula divides by the sine of a zero angle, so this case
    // must avoid it.
    ExpectSameRotation(Engine::Slerp(b, b, 0.3f), b);
}

TEST(MathRotation, LerpIsNormalized) {
    const Quaternion a = Engine::QuaternionIdentity;
    const Quaternion b = Engine::AngleAxis(90, Engine::Vector3Up);
    // The plain average of the two quaternions has a length of only about 0.92, which the unit
    // length check would reject. Halfway the normalized result agrees with Slerp by symmetry; at
    // other factors between the ends the two differ slightly.
    ExpectSameRotation(Engine::Lerp(a, b, 0.5f), Engine::AngleAxis(45, Engine::Vector3Up));
    ExpectSameRotation(Engine::Lerp(a, b, 2.0f), b);
    ExpectSameRotation(Engine::Lerp(a, b, -1.0f), a);
    // Blending toward -b without flipping its sign would take the long way round.
    ExpectSameRotation(Engine::Lerp(a, -b, 0.5f), Engine::AngleAxis(45, Engine::Vector3Up));
}

TEST(MathRotation, RotateTowards) {
    const Quaternion a = Engine::QuaternionIdentity;
    const Quaternion b = Engine::AngleAxis(90, Engine::Vector3Up);
    // The step is in degrees here, not in radians as in the vector overload.
    ExpectSameRotation(Engine::RotateTowards(a, b, 30), Engine::AngleAxis(30, Engine::Vector3Up));
    ExpectSameRotation(Engine::RotateTowards(a, b, 100), b);
    // A negative step turns away from the target, as MoveTowards does with numbers.
    ExpectSameRotation(Engine::RotateTowards(a, b, -30), Engine::AngleAxis(-30, Engine::Vector3Up));
    ExpectSameRotation(Engine::RotateTowards(b, b, 5), b);

    Quaternion q = a;
    // Three steps reach 75 degrees; the fourth has only 15 left and must stop at 90.
    for (int i = 0; i < 4; ++i)
        q = Engine::RotateTowards(q, b, 25);
    ExpectSameRotation(q, b);
}

TEST(MathRotation, TRS) {
    const Engine::Matrix4x4 m =
        Engine::TRS(Vector3(1, 2, 3), Engine::AngleAxis(90, Engine::Vector3Up), Vector3(2, 2, 2));
    const Engine::Vector4 point = m * Engine::Vector4(0, 0, 1, 1);
    // Scale applies first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), turns to
    // (2, 0, 0) and moves to (3, 2, 3). Any other order gives a different point.
    ExpectNear(Vector3(point), Vector3(3, 2, 3));
    // With w = 0 the translation drops out, so a direction is only scaled and turned: (2, 0, 0)
    // becomes (0, 0, -2).
    const Engine::Vector4 direction = m * Engine::Vector4(1, 0, 0, 0);
    ExpectNear(Vector3(direction), Vector3(0, 0, -2));
}

// Euler angles

TEST(MathEuler, OrderIsYawPitchRoll) {
    struct Case {
        Vector3 euler, input, expected;
    };
    // A vector is rolled about Z first, then pitched about X, then yawed about Y. For {90, 90,
    // 90}, right rolls to up, pitches to forward and yaws back to right. Rows with a single angle
    // fix the signs, and rows with two fix the order.
    const Case cases[] = {
        {{0, 90, 0}, Engine::Vector3Forward, Engine::Vector3Right},  // yaw turns forward toward right
        {{90, 0, 0}, Engine::Vector3Forward, Engine::Vector3Down},   // positive pitch looks down
        {{-90, 0, 0}, Engine::Vector3Forward, Engine::Vector3Up},
        {{0, 0, 90}, Engine::Vector3Right, Engine::Vector3Up},        // roll turns right toward up
        {{90, 90, 0}, Engine::Vector3Forward, Engine::Vector3Down},   // pitch before yaw: Y*X would give right
        {{0, 90, 90}, Engine::Vector3Right, Engine::Vector3Up},       // roll before yaw: Z*Y would give back
        {{90, 0, 90}, Engine::Vector3Right, Engine::Vector3Forward},  // roll before pitch: Z*X would give up
        {{90, 90, 90}, Engine::Vector3Right, Engine::Vector3Right},
        {{0, 180, 0}, Vector3(1, 2, 3), Vector3(-1, 2, -3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + Text(c.euler));
        ExpectNear(Engine::Euler(c.euler) * c.input, c.expected);
        ExpectNear(Engine::Euler(c.euler.x, c.euler.y, c.euler.z) * c.input, c.expected);
    }
    // In a quaternion product the rightmost factor acts first, so roll stands last.
    const Quaternion composed = Engine::AngleAxis(20, Engine::Vector3Up) * Engine::AngleAxis(10, Engine::Vector3Right) *
                                Engine::AngleAxis(30, Engine::Vector3Forward);
    ExpectSameRotation(Engine::Euler(10, 20, 30), composed);
}

TEST(MathEuler, ReadsBackInZeroTo360) {
    struct Case {
        Vector3 input, expected;
    };
    // Inputs outside the range return wrapped, such as 370 as 10 and -5 as 355. A pitch of 100 is
    // read as 180 - 100 = 80 with yaw and roll each turned by 180, which is the same orientation.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{350, 10, 0}, {350, 10, 0}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{10, 370, -5}, {10, 10, 355}},
        {{30, 45, 60}, {30, 45, 60}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        {{0, 0.5f, 0}, {0, 0.5f, 0}},
        {{0, 180, 0}, {0, 180, 0}},
        {{0, 0, 180}, {0, 0, 180}},
        {{100, 0, 0}, {80, 180, 180}},  // pitch past vertical reads as the equivalent triple
        {{270, 0, 0}, {270, 0, 0}},
        {{-45, -45, -45}, {315, 315, 315}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + Text(c.input));
        ExpectEulerNear(Engine::EulerAngles(Engine::Euler(c.input)), c.expected);
    }
}

TEST(MathEuler, GimbalLockGivesNoNaN) {
    // At pitch ±90 yaw and roll turn about the same axis; the yaw takes the whole turn and the roll reads 0.
    struct Case {
        Vector3 input, expected;
    };
    // Looking down, only yaw minus roll matters: 30 - 20 = 10. Looking up, it is their sum: 30 +
    // 20 = 50, and 0 - 10 = -10 reads as 350.
    const Case cases[] = {
        {{90, 0, 0}, {90, 0, 0}},      {{90, 30, 0}, {90, 30, 0}},     {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}}, {{270, 200, 0}, {270, 200, 0}}, {{-90, 0, -10}, {270, 350, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + Text(c.input));
        const Vector3 read = Engine::EulerAngles(Engine::Euler(c.input));
        ExpectEulerNear(read, c.expected);
        // The triple read back may differ from the input, but it must rebuild the same
        // orientation.
        ExpectSameRotation(Engine::Euler(read), Engine::Euler(c.input));
    }
    ExpectEulerNear(Engine::EulerAngles(Engine::LookRotation(Engine::Vector3Down)), Vector3(90, 0, 0));
    // A zero quaternion reads as no rotation, in line with Normalize turning it into the identity.
    ExpectEulerNear(Engine::EulerAngles(Quaternion(0, 0, 0, 0)), Vector3(0, 0, 0));
}

TEST(MathEuler, RoundTripsOverAGrid) {
    // The values crowd around ±90, just inside, on and just past vertical, where reading switches
    // to the gimbal lock rule. The others cover wrapping beyond a full turn. All 21 values on
    // three axes make 9261 combinations.
    const float steps[] = {-350,  -180,     -95, -90,      -89.9999f, -89.9f, -45, -10, 0,   10, 45,
                           89.9f, 89.9995f, 90,  90.0001f, 95,        135,    180, 270, 359, 720};
    for (float x : steps) {
        for (float y : steps) {
            for (float z : steps) {
                const Quaternion q = Engine::Euler(x, y, z);
                const Vector3 read = Engine::EulerAngles(q);
                for (int i = 0; i < 3; ++i) {
                    // A tiny negative angle can round up to exactly 360 when 360 is added, so both
                    // ends of the range are checked.
                    ASSERT_GE(read[i], 0.0f) << x << " " << y << " " << z;
                    ASSERT_LT(read[i], 360.0f) << x << " " << y << " " << z;
                }
                // Rotations are compared rather than angles, because many triples describe one
                // orientation. The limit, in degrees, is wider than elsewhere, as precision drops
                // close to vertical.
                ASSERT_LT(Engine::Angle(Engine::Euler(read), q), 2e-3f) << x << " " << y << " " << z;
            }
        }
    }
}

}  // namespace
