// The secret door's registration.
#include "game/SecretDoor.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& SecretDoor::Type() {
    static const auto info = Engine::TypeInfo::Define<SecretDoor, Engine::Behaviour>("SecretDoor")
                                 .Message("OnRestartLevel", &SecretDoor::OnRestartLevel);
    return info;
}

void SecretDoor::OnRestartLevel() { _isFound = false; }
