// Duration: one interval measured on the engine's scaled game time or on the non-stop real-time clock.
#pragma once

#include "framework/Easing.h"

class Duration {
public:
    // Starts the interval now.
    explicit Duration(float duration, bool nonStop = true);

    // The clock's reading: NonStopTime::time() when non-stop, else the engine's scaled seconds since start.
    float _currentTime() const;
    // The elapsed share, clamped to 0..1; an interval of no length reads as done (1).
    float proportionElapsed() const;
    bool isElapsed() const;
    // Negative once elapsed.
    float timeRemaining() const;
    void Reset();
    // A new length, and the interval starts again now.
    void Set(float duration);
    // Eases the elapsed share (clamped to 0..1) from startValue to endvalue; the value itself is not clamped.
    float GetEasedValue(float startValue, float endvalue, EasingMode mode, EasingType type) const;
    // The eased elapsed share, clamped to 0..1.
    float GetEasedProportion(EasingMode mode, EasingType type) const;

private:
    float _startTime = 0;
    float _duration = 0;  // seconds
    bool _nonStop = true;
};
