// GameTime: the game clock, the engine's frame time with a pause and a time scale of its own on top.
#pragma once

#include "framework/AutoSingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class GameTime : public AutoSingletonBehaviour<GameTime> {
public:
    // Announce pause changes to every scene object ("OnPause", "OnUnpause").
    bool sendPauseEvents = false;

    // The class-wide operations act on the single instance, made on first use. Without one (during shutdown)
    // they read as a fresh clock and writes are dropped.
    static float deltaTime();  // seconds of game time this frame; 0 while paused
    static float timeScale();
    // While paused the value waits and takes effect when the pause ends.
    static void timeScale(float value);
    static bool isPaused();
    static void isPaused(bool value);
    static void Pause(bool value);

    static const Engine::TypeInfo& Type();

protected:
    // Hooks the step onto the start of each frame (after input, before any Start, FixedUpdate or Update), so no
    // component reads the last frame's time; the step runs from the first frame after the clock is made.
    void Awake() override;

private:
    void Step();

    int _firstStepFrame = 0;
    bool _paused = false;
    float _gameDeltaTime = 0;  // the engine's frame time of the latest frame, engine time scale included
    float _timeScale = 1;
    float _timeScaleBeforePause = 1;
};
