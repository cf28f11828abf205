// The non-stop clock.
#include "framework/NonStopTime.h"

#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

// Measures frame time from the engine's real-time clock: Awake takes the first reading, Update
// turns each later one into a delta, and the static accessors read the single instance.
float NonStopTime::time() {
    const NonStopTime* clock = instance();
    return clock ? clock->m_lastTimeSinceStartup : 0.0f;
}

float NonStopTime::deltaTime() {
    const NonStopTime* clock = instance();
    return clock && !clock->m_paused ? clock->m_gameDeltaTime : 0.0f;
}

bool NonStopTime::Paused() {
    const NonStopTime* clock = instance();
    return clock && clock->m_paused;
}

void NonStopTime::Paused(bool value) {
    if (NonStopTime* clock = instance()) clock->m_paused = value;
}

void NonStopTime::Awake() {
    AutoSingletonBehaviour::Awake();
    if (instance() != this) return;
    m_lastTimeSinceStartup = Engine::Time::realtimeSinceStartup();
}

void NonStopTime::Update() {
    // Runs while paused as well; only deltaTime() hides the result. The first delta after a pause
    // therefore spans one frame, not the whole pause.
    const float now = Engine::Time::realtimeSinceStartup();
    m_gameDeltaTime = now - m_lastTimeSinceStartup;
    m_lastTimeSinceStartup = now;
}

const Engine::TypeInfo& NonStopTime::Type() {
    static const auto info = Engine::TypeInfo::Define<NonStopTime, Engine::Behaviour>("NonStopTime");
    return info;
}
