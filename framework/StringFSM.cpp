// The string-keyed state machine.
#include "framework/StringFSM.h"

#include <stdexcept>

#include "framework/DebugUtils.h"

// Holds the states in a map by name and remembers the current one by its name, which Current looks
// up afresh for each Update.
std::string StringFSM::currentState() const {
    return _currentState.value_or(std::string());
}

void StringFSM::AddState(const std::string& name, FSMState::UpdateDelegate updateDelegate) {
    const bool added = _states.try_emplace(name, name, std::move(updateDelegate)).second;
    if (!added) throw std::invalid_argument("StringFSM: a state named \"" + name + "\" has already been added");
    // No state is ever erased, so the size is 1 only after the first successful add.
    if (_states.size() == 1) _currentState = name;
}

void StringFSM::SetState(const std::string& newState) {
    // Copied: the callback may change what a caller's reference reads.
    const std::string next = newState;
    if (!_states.contains(next)) {
        DebugUtils::LogWarning("FSM: Trying to set state that doesn't exist: ", next);
        return;
    }
    if (_currentState == next) return;
    if (stateChangeDel) {
        // A copy, so the callback's first argument keeps its text even if the callback itself
        // calls SetState.
        const std::string previous = currentState();
        stateChangeDel(previous, next);
    }
    _currentState = next;
}

void StringFSM::Update(float timeDelta) const {
    if (!enabled) return;
    if (const FSMState* state = Current()) state->Update(timeDelta);
}

// Null until the first state is added, in which case Update does nothing.
const FSMState* StringFSM::Current() const {
    if (!_currentState) return nullptr;
    auto found = _states.find(*_currentState);
    return found == _states.end() ? nullptr : &found->second;
}
