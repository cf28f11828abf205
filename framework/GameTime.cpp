// The game clock.
#include "framework/GameTime.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

// Derives game time from the engine's frame time, held in one clock instance that the static
// functions look up on each call. Awake hooks Step into the input phase, Step stores the frame
// time, and deltaTime multiplies it by the scale. Pausing sets the scale to 0 and parks the old
// one until the pause ends.
float GameTime::deltaTime() {
    const GameTime* clock = instance();
    if (!clock || clock->_paused) return 0;
    return clock->_gameDeltaTime * clock->_timeScale;
}

float GameTime::timeScale() {
    const GameTime* clock = instance();
    return clock ? clock->_timeScale : 1.0f;
}

void GameTime::timeScale(float value) {
    GameTime* clock = instance();
    if (!clock) return;
    if (clock->_paused)
        clock->_timeScaleBeforePause = value;
    else
        clock->_timeScale = value;
}

bool GameTime::isPaused() {
    const GameTime* clock = instance();
    return clock && clock->_paused;
}

void GameTime::isPaused(bool value) {
    Pause(value);
}

void GameTime::Pause(bool value) {
    GameTime* clock = instance();
    // A repeated Pause(true) must stop here, or it would save the paused scale of 0 and the game
    // would stay frozen after the pause.
    if (!clock || value == clock->_paused) return;
    if (value) {
        clock->_timeScaleBeforePause = clock->_timeScale;
        clock->_timeScale = 0;
    } else {
        // With a scale of 0.5 paused and 2 set meanwhile, this restores 2; with nothing set, 0.5.
        clock->_timeScale = clock->_timeScaleBeforePause;
    }
    // Set before the messages go out, so a receiver asking isPaused gets the new state.
    clock->_paused = value;
    if (!clock->sendPauseEvents) return;
    if (value)
        Engine::SceneObject::SendMessageToAll(Engine::Msg<"OnPause">);
    else
        Engine::SceneObject::SendMessageToAll(Engine::Msg<"OnUnpause">);
}

void GameTime::Awake() {
    AutoSingletonBehaviour::Awake();
    // A duplicate clock adds no hook.
    if (!hasInstance() || instance() != this) return;
    _firstStepFrame = Engine::Time::frameCount() + 1;
    // The hook lives as long as the engine; it does nothing once this clock is gone.
    Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::Input, [self = Engine::Ref<GameTime>(this)] {
        if (GameTime* clock = self.get(); clock && !clock->isDestroyed() && clock->isActiveAndEnabled()) clock->Step();
    });
}

void GameTime::Step() {
    if (Engine::Time::frameCount() >= _firstStepFrame) _gameDeltaTime = Engine::Time::deltaTime();
}

const Engine::TypeInfo& GameTime::Type() {
    static const auto info = Engine::TypeInfo::Define<GameTime, Engine::Behaviour>("GameTime")
                                 .Field("sendPauseEvents", &GameTime::sendPauseEvents);
    return info;
}
