// Time: the clocks the frame loop advances. Scaled time follows timeScale; unscaled and real time do not.
#pragma once

namespace Engine {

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
    };
    static State& state();
};

}  // namespace Engine
