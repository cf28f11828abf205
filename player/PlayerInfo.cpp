// The participant record's registration and its name.
#include "player/PlayerInfo.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "game/GameSession.h"
#include "game/NameSanitizer.h"
#include "multiplayer/BotInfo.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "player/Player.h"

// Registers the record's reflected fields once, on the first call, and works out a display name by
// trying sources in a fixed order.
const Engine::TypeInfo& PlayerInfo::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerInfo>("PlayerInfo")
                                 .Field("isLocal", &PlayerInfo::isLocal)
                                 .Field("localPlayerIndex", &PlayerInfo::localPlayerIndex)
                                 .Field("player", &PlayerInfo::player)
                                 .Field("playerObject", &PlayerInfo::playerObject);
    return info;
}

std::string PlayerInfo::name() const {
    // An empty session name falls through to the sources below instead of showing a blank.
    if (!GameSession::isOffline() && multiplayerPlayer && !multiplayerPlayer->name.empty()) return NameSanitizer::Sanitize(multiplayerPlayer->name);
    if (!isLocal && botInfo) return botInfo->name;
    // The index counts from 0, so index 2 gives "Player 3".
    return "Player " + std::to_string(localPlayerIndex + 1);
}
