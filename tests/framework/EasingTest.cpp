// The easing curves: golden values, the ends of every curve, steps outside 0..1 and the blended forms.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/EnumInfo.h"
#include "framework/Easing.h"

namespace {

// Holds the easing functions to fixed numbers. Tables of cases run through Easing::Ease, with
// Describe naming the row that fails, and a double loop over AllModes and AllTypes checks both
// ends of the listed curves. The remaining tests cover dispatch by mode, unknown types, the
// blended forms, and the forms that take a time span or a value range. They need no engine fixture
// and share just constants, so their order does not matter.
struct Golden {
    EasingMode mode;
    EasingType type;
    float step;
    float expected;
};

std::string Describe(EasingMode mode, EasingType type, float step) {
    return Engine::EnumToString(mode) + " " + Engine::EnumToString(type) + " at " + std::to_string(step);
}

// A curve missing from this list is skipped by the end-point test without any failure, so extend
// it along with the enumeration.
constexpr EasingType AllTypes[] = {EasingType::Step,  EasingType::Linear,  EasingType::Sine,   EasingType::Quadratic,
                                   EasingType::Cubic, EasingType::Quartic, EasingType::Quintic};
constexpr EasingMode AllModes[] = {EasingMode::In, EasingMode::Out, EasingMode::InOut};

}  // namespace

TEST(EasingTest, GoldenValues) {
    using M = EasingMode;
    using T = EasingType;
    // The power curves follow t^n for In and 1 - (1 - t)^n for Out, and InOut fits one into each
    // half. InOut Quintic at 0.25 is 0.5^5 / 2 = 0.015625; Out Cubic at 2 is 1 - (-1)^3 = 2.
    const Golden cases[] = {
        {M::InOut, T::Quadratic, 0.25f, 0.125f},
        {M::InOut, T::Quadratic, 0.75f, 0.875f},
        {M::Out, T::Cubic, 0.5f, 0.875f},
        {M::In, T::Sine, 0.5f, 0.29289322f},
        {M::In, T::Step, 0.5f, 1},
        {M::In, T::Step, 0.49f, 0},
        {M::Out, T::Step, 0.49f, 0},
        {M::InOut, T::Step, 0.5f, 1},
        {M::Out, T::Sine, 0.5f, 0.70710677f},
        {M::InOut, T::Sine, 0.25f, 0.14644662f},
        {M::In, T::Quartic, 0.5f, 0.0625f},
        {M::Out, T::Quartic, 0.5f, 0.9375f},
        {M::Out, T::Quadratic, 0.5f, 0.75f},
        {M::In, T::Quintic, 0.5f, 0.03125f},
        {M::InOut, T::Quintic, 0.25f, 0.015625f},
        {M::InOut, T::Quintic, 0.75f, 0.984375f},
        {M::InOut, T::Cubic, 0.25f, 0.0625f},
        {M::InOut, T::Quartic, 0.75f, 0.96875f},
        {M::In, T::Linear, 0.3f, 0.3f},
        // Steps outside 0..1 extend the curves.
        {M::In, T::Quadratic, 2, 4},
        {M::Out, T::Quadratic, 2, 0},
        {M::Out, T::Cubic, 2, 2},
        {M::InOut, T::Linear, -1, -1},
        {M::In, T::Cubic, -1, -1},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(Describe(c.mode, c.type, c.step));
        EXPECT_NEAR(Easing::Ease(c.step, c.mode, c.type), c.expected, 1e-6f);
    }
}

TEST(EasingTest, EveryCurveRunsFromZeroToOne) {
    for (EasingMode mode : AllModes)
        for (EasingType type : AllTypes) {
            SCOPED_TRACE(Describe(mode, type, 0));
            EXPECT_NEAR(Easing::Ease(0, mode, type), 0, 1e-6f);
            EXPECT_NEAR(Easing::Ease(1, mode, type), 1, 1e-6f);
        }
}

TEST(EasingTest, DefaultsAndModeDispatch) {
    EXPECT_FLOAT_EQ(Easing::Ease(0.3f), 0.3f) << "InOut Linear by default";
    // The value tells the curves apart: Out gives 1 - 0.5^3 = 0.875, while In would give 0.125 and
    // InOut 0.5.
    EXPECT_FLOAT_EQ(Easing::Ease(0.5f, static_cast<EasingMode>(9), EasingType::Cubic), 0.875f)
        << "an unknown mode eases out";
    EXPECT_FLOAT_EQ(Easing::Ease(0.5f, EasingMode::In, EasingType::Cubic), Easing::Power::EaseIn(0.5f, 3));
    EXPECT_FLOAT_EQ(Easing::Ease(0.2f, EasingMode::Out, EasingType::Sine), Easing::Sine::EaseOut(0.2f));
}

TEST(EasingTest, UnknownTypeIsAProgrammingError) {
    const auto unknown = static_cast<EasingType>(42);
    // All three entry points must reject the type themselves instead of returning a number for it.
    EXPECT_THROW(Easing::EaseIn(0.5f, unknown), std::invalid_argument);
    EXPECT_THROW(Easing::EaseOut(0.5f, unknown), std::invalid_argument);
    EXPECT_THROW(Easing::EaseInOut(0.5f, unknown), std::invalid_argument);
}

TEST(EasingTest, InOutWithTwoTypesSwitchesAtTheMiddle) {
    EXPECT_FLOAT_EQ(Easing::EaseInOut(0.25f, EasingType::Quadratic, EasingType::Linear), 0.125f);
    // The middle already belongs to the second type: Step gives 1 here, where Quadratic would give
    // 0.5.
    EXPECT_FLOAT_EQ(Easing::EaseInOut(0.5f, EasingType::Quadratic, EasingType::Step), 1.0f);
    EXPECT_FLOAT_EQ(Easing::EaseInOut(0.75f, EasingType::Quadratic, EasingType::Linear), 0.75f);
}

TEST(EasingTest, AccelerationBlendsTowardTheInOrOutCurveUnclamped) {
    struct Case {
        float acceleration;
        float expected;  // at step 0.5, Quadratic: in 0.25, out 0.75
    };
    // From 0.5 the result moves by the size of the acceleration times the distance to the In curve
    // (positive) or the Out curve (negative). So -3 gives 0.5 + 3 * (0.75 - 0.5) = 1.25, well past
    // the Out curve.
    const Case cases[] = {{-0.5f, 0.625f}, {0, 0.5f}, {1, 0.25f}, {-1, 0.75f}, {-3, 1.25f}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("acceleration " + std::to_string(c.acceleration));
        EXPECT_NEAR(Easing::Ease(0.5f, c.acceleration, EasingType::Quadratic), c.expected, 1e-6f);
    }
}

TEST(EasingTest, TimedAndValueForms) {
    // The arguments are start, current time and length: (1.5 - 1) / 2 = 0.25, which InOut
    // Quadratic turns into 2 * 0.25^2 = 0.125. Over the range 10 to 20 that is 11.25, as the next
    // two lines expect.
    EXPECT_FLOAT_EQ(Easing::Ease(1, 1.5f, 2, EasingMode::InOut, EasingType::Quadratic), 0.125f);
    EXPECT_FLOAT_EQ(Easing::EaseValue(0.25f, 10, 20, EasingMode::InOut, EasingType::Quadratic), 11.25f);
    EXPECT_FLOAT_EQ(Easing::EaseValue(1, 1.5f, 2, 10, 20, EasingMode::InOut, EasingType::Quadratic), 11.25f);
    EXPECT_FLOAT_EQ(Easing::EaseValue(0.5f, 4, 2), 3.0f);
    // No length: finished at once, never NaN or infinity.
    EXPECT_FLOAT_EQ(Easing::Ease(3, 3, 0), 1.0f);
    EXPECT_FLOAT_EQ(Easing::EaseValue(3, 5, 0, 10, 20), 20.0f);
}
