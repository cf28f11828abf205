// NonStopTime: a clock of real time that keeps running while the engine's time scale is 0.
#pragma once

#include "framework/AutoSingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class NonStopTime : public AutoSingletonBehaviour<NonStopTime> {
public:
    // The class-wide operations act on the single instance, made on first use; without one they read 0.
    static float time();       // real seconds since start-up, as of the latest step
    static float deltaTime();  // real seconds of the latest frame; 0 while paused
    static bool Paused();
    static void Paused(bool value);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    bool m_paused = false;
    float m_gameDeltaTime = 0;
    // Starts at the real time of creation, so the first delta is one frame long, not the whole time since start-up.
    float m_lastTimeSinceStartup = 0;
};
