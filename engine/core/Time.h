// Time: the clocks the frame loop advances. Scaled time follows timeScale; unscaled and real time do not.
#pragma once

#include <chrono>

namespace Engine {

// A calendar date and time of day.
struct DateTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool operator==(const DateTime&) const = default;
};

class Time {
public:
    // Seconds of scaled time this frame; inside a physics step, the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Scaled seconds since start-up, at the start of this frame (inside a physics step: the fixed time).
    static float time();
    static float unscaledTime();
    static float fixedTime();
    // Real seconds since start-up, as of the start of this frame.
    static float realtimeSinceStartup();
    static float timeSinceLevelLoad();

    static float timeScale();
    static void timeScale(float value);
    static float fixedDeltaTime();
    static void fixedDeltaTime(float value);
    // The longest frame the scaled clock counts: a long stall does not run a burst of physics steps.
    static float maximumDeltaTime();
    static void maximumDeltaTime(float value);

    // Frames begun since start-up: 0 before the first frame, 1 during it.
    static int frameCount();
    static int renderedFrameCount();
    static bool inFixedTimeStep();

    // The wall clock: the device's by default; once set (tests, the runner), it runs on from the set moment with
    // the engine's real time, so a run is repeatable.
    static std::chrono::system_clock::time_point utcNow();
    static void utcNow(std::chrono::system_clock::time_point value);
    // The local time's offset from UTC: the device's by default, settable.
    static std::chrono::minutes utcOffset();
    static void utcOffset(std::chrono::minutes value);
    static DateTime localNow();
    static DateTime ToDateTime(std::chrono::system_clock::time_point utc, std::chrono::minutes offset);

private:
    friend class World;
    friend class EngineLoop;
    friend class Scheduler;
    struct State {
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        double realTime = 0;        // real seconds at the start of this frame
        double levelLoadTime = 0;   // scaled time when the active scene was loaded
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        float maximumDeltaTime = 1.0f / 3.0f;
        int frameCount = 0;
        int renderedFrameCount = 0;
        bool inFixedTimeStep = false;
        bool clockSet = false;
        std::chrono::system_clock::time_point clockAtSet;
        double realTimeAtSet = 0;
        bool offsetSet = false;
        std::chrono::minutes offset{0};
    };
    static State& state();
};

}  // namespace Engine
