// StringFSM: a simple state machine whose states are named by texts, each with an update callback.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Delegate.h"
#include "framework/FSMState.h"

// The game's owners all use the enum-keyed FSM; this one is kept beside it in the toolkit. A plain object: the owner
// calls Update with the frame's time step, and one change callback hears every change of state.
class StringFSM {
public:
    using StateChangeDelegate = Engine::Delegate<void(const std::string& previousState, const std::string& nextState)>;

    // Gates Update only; changes of state still happen and are reported while it is cleared.
    bool enabled = true;
    StateChangeDelegate stateChangeDel;

    StringFSM() = default;

    // The current state's name; empty when there is none.
    std::string currentState() const;

    // The first state added becomes current without a change callback. A name already present is refused with
    // std::invalid_argument, and the machine is left unchanged.
    void AddState(const std::string& name, FSMState::UpdateDelegate updateDelegate);

    // An unknown name logs a warning and changes nothing; the current name does nothing. Otherwise the change
    // callback runs while the old state is still current, then the named state becomes current (so a change made
    // from inside the callback is overridden by this one).
    void SetState(const std::string& newState);

    // Runs the current state's update callback while enabled.
    void Update(float timeDelta) const;

private:
    const FSMState* Current() const;

    std::unordered_map<std::string, FSMState> _states;
    std::optional<std::string> _currentState;  // kept by name, so a copy of the machine stays whole
};
