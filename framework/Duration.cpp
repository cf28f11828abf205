// Intervals on the game clock or the non-stop clock.
#include "framework/Duration.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "framework/NonStopTime.h"

// Stores only a start reading and a length; the queries read the clock afresh and compare, so
// nothing has to be ticked. Reset runs in the body, once both members are set, because _nonStop
// decides which clock gives the start reading.
Duration::Duration(float duration, bool nonStop) : _duration(duration), _nonStop(nonStop) {
    Reset();
}

float Duration::_currentTime() const {
    return _nonStop ? NonStopTime::time() : Engine::Time::time();
}

float Duration::proportionElapsed() const {
    // Dividing by no length would give NaN or infinity.
    if (_duration <= 0) return 1.0f;
    // With a length of 4 started at 10, a reading of 11 gives 0.25, while a reading of 16 gives
    // 1.5, clamped to 1.
    return std::clamp((_currentTime() - _startTime) / _duration, 0.0f, 1.0f);
}

bool Duration::isElapsed() const {
    return _duration <= _currentTime() - _startTime;
}

float Duration::timeRemaining() const {
    return _startTime + _duration - _currentTime();
}

void Duration::Reset() {
    _startTime = _currentTime();
}

void Duration::Set(float duration) {
    _duration = duration;
    Reset();
}

float Duration::GetEasedValue(float startValue, float endvalue, EasingMode mode, EasingType type) const {
    return startValue + (endvalue - startValue) * Easing::Ease(proportionElapsed(), mode, type);
}

float Duration::GetEasedProportion(EasingMode mode, EasingType type) const {
    return std::clamp(Easing::Ease(proportionElapsed(), mode, type), 0.0f, 1.0f);
}
