// RoutineUtils: the host of the framework's timed routines, with the routine makers and the starters that use it.
#pragma once

#include <functional>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/AutoSingletonBehaviour.h"
#include "framework/Easing.h"

namespace Engine {
class TypeInfo;
}

// The makers return a routine without starting it; the starters start one on this singleton's component (made on
// first use) and return its handle. A starter's first step runs inside the call, so a condition that already holds or
// a wait of no time ends there. Routines started here survive scene loads, and Routine::KillAllRoutines does not
// reach them.
class RoutineUtils : public AutoSingletonBehaviour<RoutineUtils> {
public:
    using Action = std::function<void()>;
    using Condition = std::function<bool()>;
    using ValueAction = std::function<void(float)>;

    // Waits the seconds with the engine's wait on its scaled clock (at least one frame), then calls fn if it is set.
    static Engine::Enumerator AfterSeconds(float time, Action fn);
    static Engine::Coroutine AfterSecondsRoutine(float time, Action fn);
    // Starts WaitForGameSeconds on this host, whichever host runs the routine, and waits for it; then calls fn if it
    // is set. A routine whose own host dies meanwhile never calls fn.
    static Engine::Enumerator AfterGameSeconds(float time, Action fn);
    static Engine::Coroutine AfterGameSecondsRoutine(float time, Action fn);
    // As AfterGameSeconds, with WaitForRealSeconds.
    static Engine::Enumerator AfterRealSeconds(float time, Action fn);
    static Engine::Coroutine AfterRealSecondsRoutine(float time, Action fn);
    // Waits one frame, then calls fn, which is required.
    static Engine::Enumerator OnNextFrame(Action fn);
    static Engine::Coroutine OnNextFrameRoutine(Action fn);

    // Sums GameTime::deltaTime from the frame it starts in until the sum reaches the time; a time of 0 or less ends
    // at the first step.
    static Engine::Enumerator WaitForGameSecondsRoutine(float time);
    static Engine::Coroutine WaitForGameSeconds(float time);
    // Counts real time, which runs on under a pause and an engine time scale of 0; a time of 0 or less ends at the
    // first step.
    static Engine::Enumerator WaitForRealSecondsRoutine(float time);
    static Engine::Coroutine WaitForRealSeconds(float time);
    // Waits seconds of game time or until the primary pointer goes down; a tap calls skippedFunc (required) once and
    // ends the wait at the next step. A skip passed in as true ends it at the first step without the call.
    static Engine::Enumerator WaitForSecondsOrTapRoutine(float time, bool skip, Action skippedFunc);
    static Engine::Coroutine WaitForSecondsOrTap(float time, bool skip, Action skippedFunc);

    // At every step: once fn holds, calls act and ends. Both are required.
    static Engine::Enumerator WhenTrue(Condition fn, Action act);
    static Engine::Coroutine WhenTrueRoutine(Condition fn, Action act);
    // Ends at the first step at which fn holds.
    static Engine::Enumerator UntilTrue(Condition fn);
    // At every step: once anim is not playing, calls fn and ends. Both are required.
    static Engine::Enumerator WhenNotAnimating(Engine::Ref<Engine::Animation> anim, Action fn);
    static Engine::Coroutine WhenNotAnimatingRoutine(Engine::Ref<Engine::Animation> anim, Action fn);
    // Ends once the player is absent, destroyed or not playing.
    static Engine::Enumerator WhileAnimating(Engine::Ref<Engine::Animation> animation);
    static Engine::Coroutine WhileAnimatingRoutine(Engine::Ref<Engine::Animation> animation);

    // Eases from startValue to goalValue over duration seconds of real time, handing each value to result
    // (required). Ends with the goal itself once the value has reached it or the time is up; a duration of 0 or less
    // hands over the goal at the first step.
    static Engine::Enumerator EaseValueWithAction(ValueAction result, float startValue, float goalValue, float duration,
                                                  EasingMode mode, EasingType type);

    // Starts the routine on a runner of a new object, a child of this host's object, and returns that object. The
    // object is named by the caller or else after the routine's function. It stays when the routine ends: the
    // caller owns it, and destroying it stops the routine. Null for a null routine.
    static Engine::SceneObject* StartRoutineOnUniqueSceneObject(Engine::Enumerator routine, std::string name = {});

    static const Engine::TypeInfo& Type();

private:
    static Engine::Coroutine StartHere(Engine::Enumerator routine);
};
