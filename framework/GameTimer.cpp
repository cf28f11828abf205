// The count-up timer.
#include "framework/GameTimer.h"

#include <algorithm>

namespace Framework {

// Adds up the steps handed to Update while running and stops itself once the length is reached.
GameTimer::GameTimer(float timeLength) : _timeLength(timeLength) {}

void GameTimer::Reset() {
    _time = 0;
    _running = true;
}

bool GameTimer::Update(float deltaTime) {
    if (_running) {
        _time += deltaTime;
        if (_time >= _timeLength) _running = false;
    }
    return _time >= _timeLength;
}

void GameTimer::hasFinished(bool value) {
    // The running flag stays as it is, so a timer that stopped at its length and is set back to 0
    // counts again only after StartTimer or running(true).
    _time = value ? _timeLength : 0.0f;
}

float GameTimer::percentageDone() const {
    // Dividing by no length would give NaN or infinity.
    if (_timeLength <= 0) return 1.0f;
    return std::clamp(_time / _timeLength, 0.0f, 1.0f);
}

float GameTimer::GetTimeRemaining() const {
    return std::max(0.0f, _timeLength - _time);
}

}  // namespace Framework
