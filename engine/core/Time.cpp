// The clocks' readings; the frame loop advances them.
#include "engine/core/Time.h"

#include <chrono>

#include "engine/core/World.h"

namespace Engine {

Time::State& Time::state() {
    static State s;
    return s;
}

float Time::deltaTime() { return state().inFixedTimeStep ? state().fixedDeltaTime : state().deltaTime; }
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(state().inFixedTimeStep ? state().fixedTime : state().time); }
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(state().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(state().realTime); }
float Time::timeSinceLevelLoad() { return static_cast<float>(state().time - state().levelLoadTime); }
float Time::timeScale() { return state().timeScale; }
void Time::timeScale(float value) { state().timeScale = value < 0 ? 0 : value; }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::fixedDeltaTime(float value) {
    if (value > 0) state().fixedDeltaTime = value;
}
float Time::maximumDeltaTime() { return state().maximumDeltaTime; }
void Time::maximumDeltaTime(float value) {
    if (value > 0) state().maximumDeltaTime = value;
}
int Time::frameCount() { return state().frameCount; }
int Time::renderedFrameCount() { return state().renderedFrameCount; }
bool Time::inFixedTimeStep() { return state().inFixedTimeStep; }

}  // namespace Engine
