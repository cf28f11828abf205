// The siren's registration and its switching.
#include "game/AlarmSiren.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& AlarmSiren::Type() {
    static const auto info = Engine::TypeInfo::Define<AlarmSiren, Engine::Behaviour>("AlarmSiren")
                                 .Message("OnRestartLevel", &AlarmSiren::OnRestartLevel);
    return info;
}

void AlarmSiren::Activate() { _isActive = true; }

void AlarmSiren::OnRestartLevel() { _isActive = false; }
