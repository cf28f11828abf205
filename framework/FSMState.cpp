// The string-keyed state machine's state record.
#include "framework/FSMState.h"

FSMState::FSMState(std::string stateName, UpdateDelegate del) : name(std::move(stateName)), _updateDelegate(std::move(del)) {}

void FSMState::Update(float timeDelta) const {
    if (_updateDelegate) _updateDelegate(timeDelta);
}
