// FSMState: one state of the string-keyed state machine: its name and its update callback.
#pragma once

#include <string>

#include "engine/core/Delegate.h"

class FSMState {
public:
    using UpdateDelegate = Engine::Delegate<void(float timeDelta)>;

    std::string name;

    FSMState(std::string stateName, UpdateDelegate del);

    // Calls the update callback when the state has one.
    void Update(float timeDelta) const;

private:
    UpdateDelegate _updateDelegate;
};
