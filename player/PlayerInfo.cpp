// The participant record's registration.
#include "player/PlayerInfo.h"

#include "engine/core/TypeInfo.h"
#include "player/Player.h"

const Engine::TypeInfo& PlayerInfo::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerInfo>("PlayerInfo")
                                 .Field("isLocal", &PlayerInfo::isLocal)
                                 .Field("localPlayerIndex", &PlayerInfo::localPlayerIndex)
                                 .Field("player", &PlayerInfo::player);
    return info;
}
