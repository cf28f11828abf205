// Easing: maps a linear step of 0 to 1 to an eased step, with the easing modes and curve types.
#pragma once

enum class EasingMode { In = 0, Out = 1, InOut = 2 };

enum class EasingType { Step = 0, Linear = 1, Sine = 2, Quadratic = 3, Cubic = 4, Quartic = 5, Quintic = 6 };

// No operation clamps the step: steps outside 0..1 extend the curves. A type outside EasingType is a programming
// error and throws std::invalid_argument.
class Easing {
public:
    class Sine {
    public:
        static float EaseIn(float s);
        static float EaseOut(float s);
        static float EaseInOut(float s);
    };

    // Curves of s to an integer power.
    class Power {
    public:
        static float EaseIn(float s, int power);
        static float EaseOut(float s, int power);
        static float EaseInOut(float s, int power);
    };

    // In: EaseIn; Out: EaseOut; InOut: EaseInOut; any other mode: EaseOut.
    static float Ease(float linearStep, EasingMode mode = EasingMode::InOut, EasingType type = EasingType::Linear);
    static float EaseIn(float linearStep, EasingType type);
    static float EaseOut(float linearStep, EasingType type);
    static float EaseInOut(float linearStep, EasingType type);
    // The first half on the ease-in type's in-out curve, the second on the ease-out type's.
    static float EaseInOut(float linearStep, EasingType easeInType, EasingType easeOutType);
    // Blends the linear step toward EaseIn (acceleration > 0) or EaseOut (< 0) by |acceleration|; not clamped.
    static float Ease(float linearStep, float acceleration, EasingType type);
    // The step is (currentTime - startTime) / duration; a zero duration counts as finished (step 1).
    static float Ease(float startTime, float currentTime, float duration, EasingMode mode = EasingMode::InOut,
                      EasingType type = EasingType::Linear);
    static float EaseValue(float linearStep, float startValue, float goalValue, EasingMode mode = EasingMode::InOut,
                           EasingType type = EasingType::Linear);
    static float EaseValue(float startTime, float currentTime, float duration, float startValue, float goalValue,
                           EasingMode mode = EasingMode::InOut, EasingType type = EasingType::Linear);
};
