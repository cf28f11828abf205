// The easing curves, computed in single precision.
#include "framework/Easing.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr float Pi = 3.14159265358979323846f;
constexpr float HalfPi = Pi / 2.0f;

// +1 for odd powers, -1 for even ones: flips the even curves so that they rise toward 1.
int Sign(int power) {
    // Compares with 0 rather than 1 because the remainder of a negative odd number is -1 in C++.
    return power % 2 != 0 ? 1 : -1;
}

float PowerOf(float s, int power) {
    // The base may be negative, as in EaseOut, which passes s - 1. pow gives a real result there
    // only because the exponent is a whole number, which the int parameter guarantees.
    return std::pow(s, static_cast<float>(power));
}

int PowerOf(EasingType type) {
    switch (type) {
        case EasingType::Quadratic:
            return 2;
        case EasingType::Cubic:
            return 3;
        case EasingType::Quartic:
            return 4;
        case EasingType::Quintic:
            return 5;
        default:
            // Step, Linear and Sine have no power. The callers below ask only for the four power
            // types, so they do not get this 0.
            return 0;
    }
}

[[noreturn]] void NotImplemented(EasingType type) {
    throw std::invalid_argument("Easing type " + std::to_string(static_cast<int>(type)) + " is not implemented");
}

float StepCurve(float s) {
    // The midpoint belongs to the upper half: 0.5 gives 1.
    return s < 0.5f ? 0.0f : 1.0f;
}

float StepOf(float startTime, float currentTime, float duration) {
    // Only an exact zero is caught. Start 2, current 3 and duration 4 give 0.25; current 8 gives
    // 1.5, which is passed on unclamped.
    return duration == 0 ? 1.0f : (currentTime - startTime) / duration;
}

}  // namespace

float Easing::Sine::EaseIn(float s) {
    // Takes the quarter wave that climbs from -1 to 0 and lifts it by 1, giving a slow start: a
    // step of 0.5 yields about 0.293.
    return std::sin(s * HalfPi - HalfPi) + 1.0f;
}

float Easing::Sine::EaseOut(float s) {
    return std::sin(s * HalfPi);
}

float Easing::Sine::EaseInOut(float s) {
    // The half wave from -1 to 1 is lifted to 0..2 and halved, so a step of 0.5 yields 0.5.
    return (std::sin(s * Pi - HalfPi) + 1.0f) * 0.5f;
}

float Easing::Power::EaseIn(float s, int power) {
    return PowerOf(s, power);
}

float Easing::Power::EaseOut(float s, int power) {
    const int k = Sign(power);
    // Mirrors the ease-in curve about the middle. Squared at 0.5: -1 * (0.25 - 1) = 0.75; cubed: 1
    // * (-0.125 + 1) = 0.875. Without the sign, even powers would fall instead of rise.
    return static_cast<float>(k) * (PowerOf(s - 1.0f, power) + static_cast<float>(k));
}

float Easing::Power::EaseInOut(float s, int power) {
    const int k = Sign(power);
    // Doubling gives each half a full 0..1 run of the curve. Squared at 0.25: s becomes 0.5 and
    // the result is 0.25 * 0.5 = 0.125.
    s *= 2.0f;
    if (s < 1.0f) return static_cast<float>(static_cast<double>(PowerOf(s, power)) * 0.5);
    // The second half is the ease-out shape scaled to 0.5..1. Squared at 0.75: s is 1.5, inner is
    // 0.25 - 2 = -1.75, and the result is 0.875. At the midpoint inner is -1, giving 0.5, where
    // the first half ends.
    const float inner = PowerOf(s - 2.0f, power) + static_cast<float>(2 * k);
    return static_cast<float>(k * 0.5 * static_cast<double>(inner));
}

float Easing::Ease(float linearStep, EasingMode mode, EasingType type) {
    switch (mode) {
        case EasingMode::In:
            return EaseIn(linearStep, type);
        case EasingMode::InOut:
            return EaseInOut(linearStep, type);
        case EasingMode::Out:
        default:
            return EaseOut(linearStep, type);
    }
}

float Easing::EaseIn(float linearStep, EasingType type) {
    switch (type) {
        case EasingType::Step:
            return StepCurve(linearStep);
        case EasingType::Linear:
            return linearStep;
        case EasingType::Sine:
            return Sine::EaseIn(linearStep);
        case EasingType::Quadratic:
        case EasingType::Cubic:
        case EasingType::Quartic:
        case EasingType::Quintic:
            return Power::EaseIn(linearStep, PowerOf(type));
    }
    // Reached only by a value outside the enumeration, since each member returns above.
    // NotImplemented does not return, so no value is needed after it.
    NotImplemented(type);
}

float Easing::EaseOut(float linearStep, EasingType type) {
    switch (type) {
        case EasingType::Step:
            return StepCurve(linearStep);
        case EasingType::Linear:
            return linearStep;
        case EasingType::Sine:
            return Sine::EaseOut(linearStep);
        case EasingType::Quadratic:
        case EasingType::Cubic:
        case EasingType::Quartic:
        case EasingType::Quintic:
            return Power::EaseOut(linearStep, PowerOf(type));
    }
    NotImplemented(type);
}

float Easing::EaseInOut(float linearStep, EasingType type) {
    switch (type) {
        case EasingType::Step:
            return StepCurve(linearStep);
        case EasingType::Linear:
            return linearStep;
        case EasingType::Sine:
            return Sine::EaseInOut(linearStep);
        case EasingType::Quadratic:
        case EasingType::Cubic:
        case EasingType::Quartic:
        case EasingType::Quintic:
            return Power::EaseInOut(linearStep, PowerOf(type));
    }
    NotImplemented(type);
}

float Easing::EaseInOut(float linearStep, EasingType easeInType, EasingType easeOutType) {
    // Apart from Step, the in-out curves pass through 0.5 at the midpoint, so changing type there
    // causes no jump.
    return EaseInOut(linearStep, linearStep < 0.5f ? easeInType : easeOutType);
}

float Easing::Ease(float linearStep, float acceleration, EasingType type) {
    float eased = linearStep;
    if (acceleration > 0)
        eased = EaseIn(linearStep, type);
    else if (acceleration < 0)
        eased = EaseOut(linearStep, type);
    // Squared with step 0.5 and acceleration 0.5: eased is 0.25, so the result is 0.5 - 0.25 * 0.5
    // = 0.375. Zero acceleration leaves the step linear, and a magnitude above 1 overshoots the
    // curve.
    return linearStep + (eased - linearStep) * std::abs(acceleration);
}

float Easing::Ease(float startTime, float currentTime, float duration, EasingMode mode, EasingType type) {
    return Ease(StepOf(startTime, currentTime, duration), mode, type);
}

float Easing::EaseValue(float linearStep, float startValue, float goalValue, EasingMode mode, EasingType type) {
    // Works for a goal below the start too: from 20 to 10 with an eased step of 0.25 gives 17.5.
    return startValue + (goalValue - startValue) * Ease(linearStep, mode, type);
}

float Easing::EaseValue(float startTime, float currentTime, float duration, float startValue, float goalValue,
                        EasingMode mode, EasingType type) {
    return startValue + (goalValue - startValue) * Ease(StepOf(startTime, currentTime, duration), mode, type);
}
