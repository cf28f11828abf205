// The routine scheduler: starting, stepping and stopping the routines of behaviours.
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Engine {

using Detail::CoroutineState;

// Routines are stacks of enumerators, stepped until one yields something to wait for. Start lists
// the state with the scheduler and with its host, then runs the first step before returning.
// Resume enters the host through World::Call, Advance pulls values, and SetWait stores the
// condition that the frame passes later test. A routine that runs out ends in Finish, which
// resumes its waiters directly, while Stop only flags them for an update pass. Ended states stay
// listed until Prune, so indices hold while routines end during a pass.
Coroutine Scheduler::Start(Behaviour* host, Enumerator routine, std::string name) {
    if (!routine) return {};
    auto state = std::make_shared<CoroutineState>();
    state->host = host;
    state->name = name.empty() ? routine.name() : std::move(name);
    state->stack.push_back(std::move(routine));
    _all.push_back(state);
    auto& own = host->_coroutines;
    own.erase(std::remove_if(own.begin(), own.end(), [](const auto& s) { return s->finished || s->killed; }),
              own.end());
    // Listed before the first step runs, so a step that calls StopAll on its host reaches this
    // routine too.
    own.push_back(state);
    Resume(state);
    return Coroutine(state);
}

void Scheduler::Stop(const std::shared_ptr<CoroutineState>& state) {
    if (!state || state->finished || state->killed) return;
    state->killed = true;
    _pruneNeeded = true;
    // Waiters are not resumed from here: the flag makes IsDue true for them, and RunUpdatePass
    // picks them up.
    for (const auto& weak : state->waiters)
        if (auto waiter = weak.lock()) waiter->awaitedEnded = true;
    state->waiters.clear();
    // A step that is running finishes up to its next yield; its frames go when it returns.
    if (!state->running) state->stack.clear();
}

void Scheduler::StopAll(Behaviour* host) {
    auto routines = std::move(host->_coroutines);
    host->_coroutines.clear();
    for (const auto& state : routines) Stop(state);
}

void Scheduler::Resume(const std::shared_ptr<CoroutineState>& state) {
    if (state->finished || state->killed) return;
    Behaviour* host = state->host.get();
    if (!host) {
        Stop(state);
        return;
    }
    state->running = true;
    // Resumes nest: a step may start another routine, whose Resume sets _self in turn, so the
    // outer value is put back afterwards.
    auto outer = std::move(_self);
    _self = state;
    _world.Call(host, [this, &state] { Advance(*state); });
    _self = std::move(outer);
    state->running = false;
    // Stop leaves the frames of a running routine alone, so they are released here.
    if (state->killed) state->stack.clear();
    else if (state->stack.empty()) Finish(state);
}

void Scheduler::Advance(CoroutineState& state) {
    while (!state.stack.empty()) {
        Enumerator top = state.stack.back();
        bool more = top.MoveNext();
        // The routine was stopped during this step, so what it yielded is dropped and no wait is
        // set.
        if (state.killed) return;
        if (!more) {
            state.stack.pop_back();  // the sequence that yielded this one continues at once
            continue;
        }
        const YieldValue& value = top.Current();
        if (value.kind() == YieldValue::Kind::Nested) {
            state.stack.push_back(value.nested());  // its first step runs now
            continue;
        }
        SetWait(state, value);
        return;
    }
}

void Scheduler::SetWait(CoroutineState& state, const YieldValue& value) {
    state.wait = value.kind();
    state.waitFrame = Time::frameCount();
    state.waitFixedStep = _fixedStep;
    state.awaitedEnded = false;
    state.async.reset();
    switch (value.kind()) {
        // Reads the scaled clock directly, as Time::time() switches to fixed time in a fixed step.
        // At 10.0, a wait of 0.5 gives 10.5, and IsDue compares with the same clock.
        case YieldValue::Kind::Seconds: state.resumeAt = Time::state().time + value.seconds(); break;
        case YieldValue::Kind::Async: state.async = value.async(); break;
        case YieldValue::Kind::Routine: {
            const auto& awaited = value.routine().state();
            if (awaited.get() == &state) {
                Debug::LogError("A routine cannot wait for itself; it waits one frame instead");
                state.wait = YieldValue::Kind::NextFrame;
            } else if (awaited->finished || awaited->killed) {
                state.wait = YieldValue::Kind::NextFrame;  // an ended routine: resume at the next frame
            } else {
                // _self owns this state, which the plain reference cannot supply; the list holds
                // it weakly.
                awaited->waiters.push_back(_self);
            }
            break;
        }
        default: break;
    }
}

void Scheduler::Finish(const std::shared_ptr<CoroutineState>& state) {
    state->finished = true;
    _pruneNeeded = true;
    // Those waiting for it resume directly, in the order they began to wait.
    auto waiters = std::move(state->waiters);
    state->waiters.clear();
    // With finished already set, a resumed waiter that yields this routine again waits one frame
    // instead of joining its list.
    for (const auto& weak : waiters)
        if (auto waiter = weak.lock())
            if (waiter->wait == YieldValue::Kind::Routine && !waiter->killed && !waiter->finished) Resume(waiter);
}

bool Scheduler::IsDue(const CoroutineState& state, int frame) const {
    switch (state.wait) {
        // A wait begun in frame 7 is due from frame 8 on, even if the update pass of frame 7 is
        // still to come.
        case YieldValue::Kind::NextFrame: return state.waitFrame < frame;
        case YieldValue::Kind::Seconds: return state.waitFrame < frame && Time::state().time >= state.resumeAt;
        case YieldValue::Kind::Async: return state.waitFrame < frame && (!state.async || state.async->isDone());
        case YieldValue::Kind::Routine: return state.awaitedEnded;
        default: return false;
    }
}

void Scheduler::RunUpdatePass() {
    int frame = Time::frameCount();
    // Routines started during the pass are not in it.
    for (std::size_t i = 0, n = _all.size(); i < n; ++i) {
        // Copies the pointer and goes by index, because a step may start routines and make _all
        // reallocate.
        auto state = _all[i];
        if (!state->finished && !state->killed && !state->running && IsDue(*state, frame)) Resume(state);
    }
    Prune();
}

void Scheduler::RunFixedPass() {
    ++_fixedStep;
    for (std::size_t i = 0, n = _all.size(); i < n; ++i) {
        auto state = _all[i];
        // With the counter now at 5, a wait begun before this pass (4) is due, while one begun
        // during it (5) holds until the next step.
        if (!state->finished && !state->killed && !state->running && state->wait == YieldValue::Kind::FixedUpdate &&
            state->waitFixedStep < _fixedStep)
            Resume(state);
    }
    Prune();
}

void Scheduler::RunEndOfFramePass() {
    for (std::size_t i = 0, n = _all.size(); i < n; ++i) {
        auto state = _all[i];
        if (!state->finished && !state->killed && !state->running && state->wait == YieldValue::Kind::EndOfFrame)
            Resume(state);
    }
    Prune();
}

void Scheduler::Prune() {
    if (!_pruneNeeded) return;
    _pruneNeeded = false;
    auto ended = [](const std::shared_ptr<CoroutineState>& s) { return (s->finished || s->killed) && !s->running; };
    _all.erase(std::remove_if(_all.begin(), _all.end(), ended), _all.end());
}

void Scheduler::StopEverything() {
    auto all = std::move(_all);
    _all.clear();
    for (const auto& state : all) Stop(state);
}

}  // namespace Engine
