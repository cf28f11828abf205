// Routine: the handle of a killable routine that runs on a runner component of its own on the routine holder.
#pragma once

#include <memory>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/RoutineRunner.h"

// A handle has reference meaning and is only ever held through std::shared_ptr: the routine holder keeps one while
// the routine runs, so a routine runs to its end even when its starter lets go of the handle. A handle is used once.
class Routine : public std::enable_shared_from_this<Routine> {
public:
    // Starts the routine at once: its first step runs inside the call, before the handle is returned. A null routine
    // starts nothing, and the handle never runs.
    static std::shared_ptr<Routine> Start(Engine::Enumerator function);

    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    // The handle of the wrapper routine: a routine that yields it resumes once the function has ended. Null when
    // not running.
    Engine::Coroutine routine() const { return _routine; }
    bool isRunning() const { return _isRunning; }

    // Stops the function and its wrapper by destroying their runner; nothing when not running.
    void Kill();
    // Kills every handle that the routine holder lists.
    static void KillAllRoutines();

private:
    Routine() = default;

    // Runs the function on the same runner as a routine of its own, waits for it, then kills the handle.
    static Engine::Enumerator Wrapper(std::weak_ptr<Routine> handle, Engine::Enumerator function);

    // The routine holder's object, looked up again once it has been destroyed.
    static inline Engine::Ref<Engine::SceneObject> _routineHolder;

    Engine::Ref<RoutineRunner> _behaviour;  // null when not running
    Engine::Coroutine _routine;             // null when not running
    bool _isRunning = false;
};
