// The NetworkLobbyController component's registration.
#include "multiplayer/NetworkLobbyController.h"

#include "engine/core/TypeInfo.h"

// The definition runs on the first call only, and each later call hands back that record.
const Engine::TypeInfo& NetworkLobbyController::Type() {
    static const auto info =
        Engine::TypeInfo::Define<NetworkLobbyController, Engine::Behaviour>("NetworkLobbyController");
    return info;
}
