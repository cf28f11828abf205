// GameTimer: a count-up timer that its owner advances by a time step of its choosing.
#pragma once

namespace Framework {

class GameTimer {
public:
    // Stopped, with nothing counted.
    explicit GameTimer(float timeLength);

    // Neither changes the counted time.
    void StartTimer() { _running = true; }
    void StopTimer() { _running = false; }
    // Counts from 0 again, running.
    void Reset();
    // Counts the step while running and stops on reaching the length; the counted time is not clamped. Returns
    // whether the length is reached, also while stopped.
    bool Update(float deltaTime);

    bool hasFinished() const { return _timeLength <= _time; }
    // True sets the counted time to the length, false to 0.
    void hasFinished(bool value);
    bool running() const { return _running; }
    void running(bool value) { _running = value; }
    // The counted share, clamped to 0..1; a timer of no length reads as done (1).
    float percentageDone() const;

    void SetTimerLength(float time) { _timeLength = time; }
    float GetTimerLength() const { return _timeLength; }
    float GetTimeRemaining() const;
    float GetTimePassed() const { return _time; }

private:
    float _timeLength = 0;  // seconds
    float _time = 0;        // seconds counted
    bool _running = false;
};

}  // namespace Framework
