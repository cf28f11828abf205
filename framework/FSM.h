// FSM: the enum-keyed state machine of the game's behaviour-over-time owners, with its driver routine.
#pragma once

#include <cstdint>
#include <map>
#include <type_traits>

#include "engine/core/Census.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Delegate.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Event.h"

// A plain object held by value in its owner. The owner stores one routine factory per state in onStateUpdate and
// starts UpdateRoutine() on itself; the driver then runs the current state's routine, passing its waits through to
// the scheduler, and starts the new state's routine when the state changes.
template <class TState>
class FSM {
    static_assert(std::is_enum_v<TState>, "FSM is keyed by an enumeration");
    static_assert(std::is_integral_v<std::underlying_type_t<TState>> && sizeof(std::underlying_type_t<TState>) == 4,
                  "the state enumeration must have a 32-bit integer as its underlying type");

public:
    // Makes a fresh routine for a state; two factories of the same method of the same object are the same.
    using UpdateDelegate = Engine::Delegate<Engine::Enumerator()>;
    // Called with (old state, new state).
    using StateListener = typename Engine::Event<TState, TState>::Listener;

    // After a change, in the order added; state() reads the new state.
    Engine::Event<TState, TState> onStateEnter;
    // Before a change, in the order added; state() still reads the old state.
    Engine::Event<TState, TState> onStateExit;
    // A state may have no entry or a null one: the driver then idles a frame at a time.
    std::map<TState, UpdateDelegate> onStateUpdate;
    // Consulted only when a state's routine is to be started.
    bool enabled = true;

    // No listener hears the initial state.
    explicit FSM(TState initialState) : _state(AsInt(initialState)) {}

    TState state() const { return static_cast<TState>(_state); }

    // A real change calls the exit listeners, stores the state, then calls the enter listeners. There is no guard
    // against a listener changing the state again: a change made from an exit listener is overwritten by this one,
    // and one made from an enter listener leaves the remaining enter listeners hearing (old, value).
    void state(TState value) {
        if (AsInt(value) == _state) return;
        const TState old = state();
        onStateExit.Invoke(old, value);
        _state = AsInt(value);
        if (Engine::Census::countingActs()) CountState();
        onStateEnter.Invoke(old, value);
    }

    // A new, independent driver. It never ends by itself; the owner starts it on its own component, so it stops
    // when the owner stops its routines or its object is deactivated or destroyed. Each resume either advances the
    // current state's routine and yields what that routine yielded, or starts a routine for the current state and
    // yields nothing, so the routine's first step comes at the next resume.
    Engine::Enumerator UpdateRoutine();

private:
    static constexpr std::int32_t AsInt(TState value) { return static_cast<std::int32_t>(value); }

    // The census of acts hears the state entered, under the machine's owner: the object whose methods the state
    // factories are, as every owner installs its own (a machine with none yet is nobody's and is not counted).
    void CountState() const {
        for (const auto& [key, factory] : onStateUpdate)
            if (const Engine::Object* owner = factory.targetObject()) {
                Engine::Census::StateEntered(owner, Engine::EnumInfo::Of<TState>(), _state);
                return;
            }
    }

    // The factory stored for the state, or null when it has no entry.
    UpdateDelegate FactoryOf(TState value) const {
        auto found = onStateUpdate.find(value);
        return found == onStateUpdate.end() ? UpdateDelegate() : found->second;
    }

    std::int32_t _state;
};

template <class TState>
Engine::Enumerator FSM<TState>::UpdateRoutine() {
    TState lastState = state();
    UpdateDelegate updater;
    Engine::Enumerator iterator;
    bool continuing = false;  // the last step handed on a routine of lastState made by updater
    // The state the machine starts in is entered once as well, for the census of acts.
    if (Engine::Census::countingActs()) CountState();
    while (true) {
        if (continuing) {
            // A routine is advanced only while its state and its factory last; otherwise it is dropped unfinished.
            continuing = state() == lastState && FactoryOf(state()) == updater && iterator.MoveNext();
            if (continuing) {
                co_yield iterator.Current();
                continue;
            }
        }
        UpdateDelegate factory = FactoryOf(state());
        if (enabled && factory) {
            lastState = state();
            updater = factory;
            iterator = updater();
            continuing = true;
            // Not yet advanced: this is nothing, so the routine's first step runs at the next resume.
            co_yield iterator.Current();
            continue;
        }
        iterator = {};
        co_yield nullptr;
    }
}
